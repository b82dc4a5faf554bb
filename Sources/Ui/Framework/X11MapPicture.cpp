/*
 * Only on the xcb platform, and only before a window is first visible, renders the widget into a
 * QImage whose bytes match the server's pixel layout, uploads it into a server pixmap in bands
 * that each fit one request, and sets that pixmap as the X window's background. An X11MapPicture
 * parented to the widget then watches its QWindow; on the first Expose it sets the background back
 * to none and deletes itself. set must run while the window is still hidden, since it returns at
 * once for a visible one.
 */
#include "X11MapPicture.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QSysInfo>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vireloom {

namespace {
xcb_connection_t* connection() {
    // Only the xcb platform's connection is a display's: the offscreen platform answers the same interface
    // with a connection of its own or none.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Whether the server keeps pixels of `depth` as QImage's 32-bit formats keep them in this process's memory.
bool writesAsQImage(const xcb_setup_t* setup, uint8_t depth) {
    // Only these depths, which QImage's RGB32 and ARGB32 formats store as 32 bits a pixel.
    if (depth != 24 && depth != 32) return false;
    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // The server's byte order must equal this machine's, so the scanlines can be sent unchanged.
    if (lsbFirst != (QSysInfo::ByteOrder == QSysInfo::LittleEndian)) return false;
    // The first pixmap format listed for the depth decides: 32 bits a pixel padded to 32 bits
    // gives rows laid out as QImage's.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth) return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    return false;
}
}  // namespace

void X11MapPicture::set(QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || window->isVisible()) return;
    // winId creates the native window if it has none yet.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
    if (!geometry || geometry->width == 0 || geometry->height == 0 || !writesAsQImage(xcb_get_setup(c), geometry->depth))
        return;

    // At the window's size in the screen's pixels.
    QImage picture(geometry->width, geometry->height,
                   geometry->depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Example: an 800-wide X window for a 400-wide widget gives 2.0, so render draws in the
    // widget's own coordinates; the max guards against a zero width.
    picture.setDevicePixelRatio(static_cast<double>(geometry->width) / std::max(1, window->width()));
    // Filled first, so any part the widget leaves unpainted shows its background colour.
    picture.fill(window->palette().color(window->backgroundRole()));
    window->render(&picture);

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, geometry->depth, pixmap, id, geometry->width, geometry->height);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // In bands of rows that each fit one request.
    const auto line = static_cast<uint32_t>(picture.bytesPerLine());
    // The maximum request length counts 4-byte units; for example 65535 units give 262140 bytes
    // less the request header, about 81 rows of an 800-pixel-wide image at 3200 bytes a line.
    const uint32_t room = xcb_get_maximum_request_length(c) * 4 - sizeof(xcb_put_image_request_t);
    // At least one row per request, even when one line exceeds the room.
    const int rows = static_cast<int>(std::max<uint32_t>(1, room / line));
    for (int y = 0; y < picture.height(); y += rows) {
        const int band = std::min(rows, picture.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, geometry->width, static_cast<uint16_t>(band), 0,
                      static_cast<int16_t>(y), 0, geometry->depth, line * static_cast<uint32_t>(band),
                      picture.constScanLine(y));
    }
    xcb_free_gc(c, gc);
    // The window holds the picture while it is its background.
    xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    // Parented to the widget, which owns it; it clears the background on the first exposure.
    new X11MapPicture(window);
}

X11MapPicture::X11MapPicture(QWidget* window) : QObject(window), window_(window) {
    // The filter goes on the QWindow, which is what receives Expose; without a handle nothing is
    // installed.
    if (QWindow* handle = window->windowHandle()) handle->installEventFilter(this);
}

bool X11MapPicture::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == window_->windowHandle()) {
        // Only the first exposure is acted on: the filter is removed before anything else.
        watched->removeEventFilter(this);
        if (xcb_connection_t* c = connection()) {
            const uint32_t none = XCB_BACK_PIXMAP_NONE;
            xcb_change_window_attributes(c, static_cast<xcb_window_t>(window_->winId()), XCB_CW_BACK_PIXMAP, &none);
            xcb_flush(c);
        }
        deleteLater();
    }
    // The event still reaches the window.
    return QObject::eventFilter(watched, event);
}

}  // namespace vireloom
