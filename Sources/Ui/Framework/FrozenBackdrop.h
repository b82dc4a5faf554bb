#pragma once
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QWidget;

namespace vireloom {

// A layer over part of the window (a popup with its dim, a sheet's dim) that, while a transition
// repaints it frame after frame, shows what lies below it from a picture taken once, at the freeze,
// and counts as opaque: Qt then paints nothing below the layer for those frames. What lies below
// is still live to the layer's children drawn over the picture; it is read again at the thaw.
class FrozenBackdrop : public QObject {
    Q_OBJECT
public:
    // Takes the picture of what lies below `layer` now and paints it under the layer from here on.
    // Freezes nest: the layer thaws at its last thaw. A layer that paints itself opaque needs none.
    static void freeze(QWidget* layer);
    // Back to a translucent layer over what lies below, painted live again.
    static void thaw(QWidget* layer);
    static bool isFrozen(const QWidget* layer);
    // Whether Qt takes `view` for opaque: it paints every pixel of its rectangle (WA_OpaquePaintEvent), or
    // fills it with an opaque colour, and has no graphics effect. Nothing below such a view is painted.
    static bool paintsOpaque(const QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FrozenBackdrop(QWidget* layer);
    static FrozenBackdrop* of(const QWidget* layer);
    void takePicture();

    QPointer<QWidget> layer_;
    QPixmap picture_;
    int freezes_ = 0;
};

}  // namespace vireloom
