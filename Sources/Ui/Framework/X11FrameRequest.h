#pragma once
#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <cstdint>
#include <functional>

class QWidget;

namespace vireloom {

// Asks an X11 window manager, before a window first shows, for the frame it will draw around that
// window (_NET_REQUEST_FRAME_EXTENTS), so that the window can take its size before it maps rather than
// after. Owned by the window; ends once the manager has answered.
class X11FrameRequest : public QObject, public QAbstractNativeEventFilter {
public:
    // Asks for the frame of `window` (not shown yet); `answered` gets it, in the window's own
    // device-independent pixels, once the manager has told it. Null where there is no one to ask: not an
    // X11 desktop, or a manager that does not tell frames in advance.
    static X11FrameRequest* ask(QWidget* window, std::function<void(QMargins)> answered);
    ~X11FrameRequest() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11FrameRequest(QWidget* window, std::uint32_t frameAtom, std::function<void(QMargins)> answered);

    QWidget* window_;
    std::uint32_t nativeWindow_;
    std::uint32_t frameAtom_;
    std::function<void(QMargins)> answered_;
};

}  // namespace vireloom
