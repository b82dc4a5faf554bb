/*
 * Keeps a small pool of 32-bit pixel buffers and builds QImages on top of them, so pictures of
 * window size reuse memory instead of allocating it afresh. Image() lends the smallest kept buffer
 * that fits, or a new one at least as large as the window, and the image's cleanup function puts
 * the buffer back into the pool when the image goes. Prepare() fills the pool ahead of time on the
 * utility scheduler and hands each buffer back on the main scheduler.
 */
#include "FrameMemory.h"

#include <QPixelFormat>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {

// Pictures of layers over one another (a card's popup over a sheet's dim), with one more; the first two
// are made ready beforehand.
constexpr std::size_t kKept = 3;
constexpr std::size_t kReady = 2;
// Only formats of exactly 32 bits per pixel go through the pool.
constexpr qsizetype kBytesPerPixel = 4;

struct Piece {
    std::unique_ptr<uchar[]> bytes;
    qsizetype size = 0;
};

std::vector<Piece>& kept() {
    static std::vector<Piece> pieces;
    return pieces;
}

// Pieces being made ready.
int preparing = 0;

// Negative sizes count as zero; 1920 x 1080 pixels need 8,294,400 bytes.
qsizetype bytesFor(QSize pixels) {
    return static_cast<qsizetype>(std::max(0, pixels.width())) * std::max(0, pixels.height()) * kBytesPerPixel;
}

void keep(Piece piece) {
    auto& pieces = kept();
    pieces.push_back(std::move(piece));
    // Over three kept, the smallest buffer is dropped, so the largest are the ones that stay.
    if (pieces.size() > kKept)
        pieces.erase(std::min_element(pieces.begin(), pieces.end(),
                                      [](const Piece& a, const Piece& b) { return a.size < b.size; }));
}

// Takes back ownership of the Piece that image() released into the QImage's cleanup information.
void keepAgain(void* info) { keep(std::move(*std::unique_ptr<Piece>(static_cast<Piece*>(info)))); }

Piece newPiece(qsizetype size) {
    Piece piece;
    piece.size = size;
    // The bytes are left unset; each image is expected to paint all of them.
    piece.bytes = std::make_unique_for_overwrite<uchar[]>(static_cast<std::size_t>(size));
    return piece;
}

}  // namespace

QImage FrameMemory::image(QSize size, QImage::Format format, QSize windowPixels) {
    // Empty sizes and other formats get an ordinary QImage that owns its own memory.
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != kBytesPerPixel * 8)
        return QImage(size, format);
    const qsizetype needed = bytesFor(size);
    auto& pieces = kept();
    auto fits = pieces.end();
    for (auto it = pieces.begin(); it != pieces.end(); ++it)
        if (it->size >= needed && (fits == pieces.end() || it->size < fits->size)) fits = it;
    auto piece = std::make_unique<Piece>();
    if (fits != pieces.end()) {
        *piece = std::move(*fits);
        pieces.erase(fits);
    } else {
        *piece = newPiece(std::max(needed, bytesFor(windowPixels)));
    }
    uchar* bytes = piece->bytes.get();
    // Rows are packed with no padding, width times four bytes each.
    return QImage(bytes, size.width(), size.height(), size.width() * kBytesPerPixel, format, keepAgain, piece.release());
}

void FrameMemory::prepare(QSize windowPixels) {
    const qsizetype size = bytesFor(windowPixels);
    if (size <= 0) return;
    const auto& pieces = kept();
    const auto large = std::count_if(pieces.begin(), pieces.end(), [size](const Piece& p) { return p.size >= size; });
    // Enough for the next transitions (a layer, and one over it); later pictures keep theirs.
    const auto missing = static_cast<int>(kReady) - static_cast<int>(large) - preparing;
    const auto& schedulers = sharedSchedulers();
    for (int i = 0; i < missing; ++i) {
        ++preparing;
        schedulers.utility->schedule([main = schedulers.main, size] {
            auto piece = std::make_shared<Piece>(newPiece(size));
            // Touched here, so that the main thread finds its pages mapped.
            std::memset(piece->bytes.get(), 0, static_cast<std::size_t>(size));
            main->schedule([piece] {
                // Runs on the main scheduler, where the pool is read and changed.
                --preparing;
                keep(std::move(*piece));
            });
        });
    }
}

int FrameMemory::keptPieces() { return static_cast<int>(kept().size()); }

void FrameMemory::resetForTesting() {
    kept().clear();
    preparing = 0;
}

}  // namespace vireloom
