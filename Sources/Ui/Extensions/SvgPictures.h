#pragma once

class QPainter;
class QRectF;
class QSvgRenderer;

namespace vireloom {

// The pictures of the app's SVG images: each drawn from its vectors once per size in device pixels (so
// once per pixel ratio) and kept in QPixmapCache, so that a later paint at that size only copies it.
class SvgPictures {
public:
    // Draws `svg` stretched into `target`, from its kept picture at that size; from its vectors where the
    // painter turns or shears, or off the GUI thread (the pixmap cache is the GUI thread's).
    static void paint(QSvgRenderer& svg, QPainter& painter, const QRectF& target);
    // Draws `svg` from its vectors, keeping nothing.
    static void paintVectors(QSvgRenderer& svg, QPainter& painter, const QRectF& target);
    // How many times an SVG has been drawn from its vectors in this process.
    static int vectorRendersForTesting();
};

}  // namespace vireloom
