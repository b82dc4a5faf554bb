// Loaded into the app (LD_PRELOAD) by the tests that look at its window the moment it maps: the app stops
// itself (SIGSTOP) right after it has asked the X server to map its first window, so that what the
// window shows then, and its size, are what the server and the window manager made of it before the
// app could paint or resize it. The test lets it go on (SIGCONT).
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <csignal>

extern "C" xcb_void_cookie_t xcb_map_window(xcb_connection_t* connection, xcb_window_t window) {
    using Map = xcb_void_cookie_t (*)(xcb_connection_t*, xcb_window_t);
    static const auto mapWindow = reinterpret_cast<Map>(dlsym(RTLD_NEXT, "xcb_map_window"));
    static bool stopped = false;
    const xcb_void_cookie_t cookie = mapWindow(connection, window);
    if (!stopped) {
        stopped = true;
        xcb_flush(connection);
        std::raise(SIGSTOP);
    }
    return cookie;
}
