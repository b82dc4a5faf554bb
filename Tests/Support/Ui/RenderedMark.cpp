/*
 * Measures how an icon reads in a rendered shot. The shape's frame is mapped into the shot's
 * pixels; the background is the most frequent colour on a ring just outside that frame; then every
 * frame pixel is compared with it to find the highest contrast and the bounding box of pixels
 * reaching 3:1. describe formats the result for a failure message.
 */
#include "Support/Ui/RenderedMark.h"

#include <QHash>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "Components/Others/CoverTextColor.h"

namespace vireloom::test {

namespace {
constexpr double kLegible = 3.0;
}  // namespace

std::string RenderedMark::describe() const {
    std::ostringstream out;
    out << "contrast " << std::round(contrast * 100) / 100 << ":1 on " << background.name().toStdString()
        << ", standing out over " << std::round(standingOut.width() * 100) << "% x " << std::round(standingOut.height() * 100)
        << "% of its frame";
    return out.str();
}

RenderedMark renderedMark(const QImage& shot, const QWidget* top, const QWidget* shape) {
    const qreal ratio = shot.devicePixelRatio();
    // mapTo gives the logical offset inside top; in a ratio-2 shot, a 24x24 shape at (10,20)
    // becomes a 48x48 frame at (20,40).
    const QRect logical(shape->mapTo(top, QPoint()), shape->size());
    const QRect frame(QPoint(std::lround(logical.x() * ratio), std::lround(logical.y() * ratio)),
                      QSize(std::lround(logical.width() * ratio), std::lround(logical.height() * ratio)));
    RenderedMark mark;

    // The background: the colour met most often on a ring two pixels outside the frame.
    QHash<QRgb, int> seen;
    // QRect's right and bottom are inclusive, so the loops below walk the ring's own outline.
    const QRect ring = frame.adjusted(-2, -2, 2, 2);
    const auto count = [&](int x, int y) {
        if (shot.valid(x, y)) ++seen[shot.pixel(x, y)];
    };
    for (int x = ring.left(); x <= ring.right(); ++x) {
        count(x, ring.top());
        count(x, ring.bottom());
    }
    // Starting one below the top and stopping one above the bottom keeps the corners, already
    // counted, from counting twice.
    for (int y = ring.top() + 1; y < ring.bottom(); ++y) {
        count(ring.left(), y);
        count(ring.right(), y);
    }
    QRgb common = 0;
    // Starting below zero lets the first colour seen win; with a strict greater-than, a tie goes
    // to whichever colour QHash yields first, which is not a fixed order.
    int most = -1;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    mark.background = QColor::fromRgb(common);

    QRect standing;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x) {
            if (!shot.valid(x, y)) continue;
            const double contrast = contrastRatio(QColor::fromRgb(shot.pixel(x, y)), mark.background);
            mark.contrast = std::max(mark.contrast, contrast);
            // The union of single-pixel rectangles grows a bounding box rather than a count, so
            // two distant legible pixels span everything between them.
            if (contrast >= kLegible) standing |= QRect(x, y, 1, 1);
        }
    // Fractions are relative to the frame: a box of 20x40 at (22,44) in a 48x48 frame at (20,40)
    // gives (0.042, 0.083, 0.417, 0.833).
    if (!standing.isEmpty() && !frame.isEmpty())
        mark.standingOut = QRectF(double(standing.x() - frame.x()) / frame.width(), double(standing.y() - frame.y()) / frame.height(),
                                  double(standing.width()) / frame.width(), double(standing.height()) / frame.height());
    return mark;
}

}  // namespace vireloom::test
