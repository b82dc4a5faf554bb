#pragma once
#include <QImage>
#include <QSize>

namespace vireloom {

// Memory for the images frames draw into (a layer's picture of what lies below it), kept from one image
// to the next. Memory touched for the first time is mapped page by page,
// which on some machines costs more than a frame for a window's worth: pieces are made as large as the
// window's pixels, so that any image of the window fits in one, and made ready off the main thread when
// a window shows or grows. Main thread only, but for that preparation.
class FrameMemory {
public:
    // An image of `size` (device pixels, 32 bits a pixel) in a kept piece large enough for it, or in a new
    // piece as large as `windowPixels` where none is free. Its contents are left as they are; the piece
    // is kept again when the image and its copies have gone.
    static QImage image(QSize size, QImage::Format format, QSize windowPixels);
    // Makes pieces for a window of `windowPixels` ready, touched on a background queue, so that the
    // frames of its first transitions find them.
    static void prepare(QSize windowPixels);
    // How many pieces are kept now.
    static int keptPieces();
    // Lets the kept pieces go and forgets preparations under way (a test world's queues end with it).
    static void resetForTesting();
};

}  // namespace vireloom
