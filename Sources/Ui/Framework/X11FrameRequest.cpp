#include "X11FrameRequest.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace vireloom {

namespace {
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, std::string_view name) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, static_cast<uint16_t>(name.size()), name.data()), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Whether the window manager on `root` says it supports `wanted` (_NET_SUPPORTED).
bool supports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted) {
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, false, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
                               nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == wanted) return true;
    return false;
}
}  // namespace

X11FrameRequest* X11FrameRequest::ask(QWidget* window, std::function<void(QMargins)> answered) {
    // Only the xcb platform has a window manager to ask: the offscreen platform answers the same interface
    // with a connection of its own or none.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window || window->isVisible()) return nullptr;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t frame = atom(c, "_NET_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || frame == XCB_ATOM_NONE || !supports(c, root, request)) return nullptr;

    // The window's own X window, made now; the answer comes as a change of its frame property.
    auto* asking = new X11FrameRequest(window, frame, std::move(answered));
    QCoreApplication::instance()->installNativeEventFilter(asking);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = asking->nativeWindow_;
    message.type = request;
    xcb_send_event(c, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return asking;
}

X11FrameRequest::X11FrameRequest(QWidget* window, std::uint32_t frameAtom, std::function<void(QMargins)> answered)
    : QObject(window),
      window_(window),
      nativeWindow_(static_cast<std::uint32_t>(window->winId())),
      frameAtom_(frameAtom),
      answered_(std::move(answered)) {}

X11FrameRequest::~X11FrameRequest() {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool X11FrameRequest::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!answered_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window != nativeWindow_ || change->atom != frameAtom_ || change->state != XCB_PROPERTY_NEW_VALUE)
        return false;
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, false, nativeWindow_, frameAtom_, XCB_ATOM_CARDINAL, 0, 4), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) return false;
    // Left, right, top, bottom, in the screen's pixels.
    const auto* extents = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const double ratio = window_->windowHandle() ? window_->windowHandle()->devicePixelRatio() : 1.0;
    const auto own = [ratio](uint32_t pixels) { return static_cast<int>(std::lround(pixels / ratio)); };
    const QMargins frame(own(extents[0]), own(extents[2]), own(extents[1]), own(extents[3]));
    // Once: what the frame is after the window maps, Qt reads itself. Told from the main loop, out of
    // the reading of the window system's events.
    QMetaObject::invokeMethod(window_, [answered = std::move(answered_), frame] { answered(frame); }, Qt::QueuedConnection);
    answered_ = nullptr;
    deleteLater();
    return false;
}

}  // namespace vireloom
