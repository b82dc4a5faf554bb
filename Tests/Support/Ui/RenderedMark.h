#pragma once
#include <QColor>
#include <QImage>
#include <QRectF>
#include <string>

class QWidget;

namespace vireloom::test {

// How one small drawn shape (an icon) reads on a rendered screen, measured on the shot's pixels as a
// person would see them.
struct RenderedMark {
    QColor background;    // the commonest colour of the thin ring just outside the shape's frame
    double contrast = 1;  // WCAG contrast of the shape's most distinct pixel with that background
    // The part of the frame, in fractions of its size, holding the pixels that contrast at least 3:1
    // with the background; empty when none do.
    QRectF standingOut;

    std::string describe() const;
};

// Measures `shape`, a widget shown inside `top`, in `shot`, a renderShot of `top`.
RenderedMark renderedMark(const QImage& shot, const QWidget* top, const QWidget* shape);

}  // namespace vireloom::test
