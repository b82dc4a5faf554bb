#pragma once
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>

class QPaintEvent;
class QWidget;

namespace vireloom {

// A layer over part of the window (a popup with its dim, a sheet's dim) that, while a transition
// repaints it frame after frame, shows what lies below it from a picture and counts as opaque: Qt then
// paints nothing below the layer for those frames. What lies below is still live to the layer's
// children drawn over the picture; it is read again at the thaw.
//
// The picture is made of pixels the window shows already, not painted anew: a layer shown by
// showOverPixels() and not painted since takes them from the window's backing store at the freeze; one
// shown otherwise in the same event takes them in its first paint, which Qt paints live below it; and a
// layer that paints live copies, in each paint, what Qt has just painted below it before its own fill
// goes over. Only where none holds (under an opaque card, which hides what changes below it) is what lies
// below drawn from the widgets, once, at the freeze.
class FrozenBackdrop : public QObject {
    Q_OBJECT
public:
    // Takes the picture of what lies below `layer` now and paints it under the layer from here on.
    // Freezes nest: the layer thaws at its last thaw. A layer that paints itself opaque needs none.
    static void freeze(QWidget* layer);
    // Back to a translucent layer over what lies below, painted live again.
    static void thaw(QWidget* layer);
    static bool isFrozen(const QWidget* layer);
    // Follows `layer` from now on; a layer watched before it is first shown is frozen at its first show
    // from the window's pixels (a layer first frozen unwatched draws what lies below it, in sight).
    static void watch(QWidget* layer);
    // Paints now what waits to be painted in `widget`'s window (what changed in this event), so that the
    // window's pixels show the window as it is before a layer is shown over them.
    static void paintPending(QWidget* widget);
    // Paints what waits to be painted, then shows `widget`: a watched layer shown with it and frozen before
    // it is painted takes its picture from the window's pixels. One shown otherwise in an event that may
    // have changed what lies below takes it in its first paint, in which Qt paints what lies below live.
    static void showOverPixels(QWidget* widget);
    // Whether Qt takes `view` for opaque: it paints every pixel of its rectangle (WA_OpaquePaintEvent), or
    // fills it with an opaque colour, and has no graphics effect. Nothing below such a view is painted.
    static bool paintsOpaque(const QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    ~FrozenBackdrop() override;

private:
    explicit FrozenBackdrop(QWidget* layer);
    // Lets the picture go; its memory is kept for the next picture.
    void releasePicture();
    static FrozenBackdrop* of(const QWidget* layer);
    // Makes the picture's image for the layer's size, where it is not that size yet.
    void preparePicture();
    void takePicture();
    // Where, in the layer, opaque widgets over it hide it (its own children and what lies above it).
    QRegion hidden() const;
    // The window's pixels, when Qt paints the window into an image of them that this picture can read.
    const QImage* windowPixels() const;
    // Copies the window's pixels of `region` (the layer's coordinates) into the picture.
    void copyWindowPixels(const QRegion& region);
    // Draws what lies below the layer where the picture does not hold it in `region`.
    void drawStale(const QRegion& region);
    void paintLayer(QPaintEvent* event);

    QPointer<QWidget> layer_;
    QImage picture_;  // the layer's rectangle in device pixels
    QRegion stale_;   // where the picture does not show what lies below now
    bool unpainted_ = false;  // shown and not painted since
    bool pixelsCurrent_ = false;  // ... and were painted up to the moment it showed (showOverPixels)
    bool atFirstPaint_ = false;  // frozen, the picture to be taken in its next (live) paint
    int freezes_ = 0;
};

}  // namespace vireloom
