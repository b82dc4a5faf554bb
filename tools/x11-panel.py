#!/usr/bin/env python3
"""Puts a panel along one edge of an X11 screen, as a desktop's taskbar does: a dock window that reserves
its strip (_NET_WM_STRUT_PARTIAL), so the window manager keeps other windows out of it.

Usage: x11-panel.py HEIGHT [top|bottom] (on $DISPLAY, under a window manager that honours struts). Waits for
the window manager, puts the panel up (none for a HEIGHT of 0), waits until the manager's work area leaves the
strip out (for a HEIGHT of 0: until it is as high as the screen, every panel gone), then prints "ready X Y WIDTH
HEIGHT" (the work area) and keeps the panel up until its standard input
closes. Talks to libX11 directly, so it needs no package."""
import ctypes
import select
import sys

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
ulong = ctypes.c_ulong
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XInternAtom.restype = ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XCreateSimpleWindow.restype = ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                    ctypes.c_uint, ulong, ulong]
x11.XChangeProperty.argtypes = [ctypes.c_void_p, ulong, ulong, ulong, ctypes.c_int, ctypes.c_int, ctypes.c_void_p,
                                ctypes.c_int]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ulong, ctypes.c_long]
x11.XMapWindow.argtypes = [ctypes.c_void_p, ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ulong, ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int, ulong,
                                   ctypes.POINTER(ulong), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSetWMNormalHints.argtypes = [ctypes.c_void_p, ulong, ctypes.c_void_p]


class SizeHints(ctypes.Structure):
    # XSizeHints
    _fields_ = [("flags", ctypes.c_long), ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("min_width", ctypes.c_int), ("min_height", ctypes.c_int),
                ("max_width", ctypes.c_int), ("max_height", ctypes.c_int), ("width_inc", ctypes.c_int),
                ("height_inc", ctypes.c_int), ("aspect", ctypes.c_int * 4), ("base_width", ctypes.c_int),
                ("base_height", ctypes.c_int), ("win_gravity", ctypes.c_int)]

XA_CARDINAL, XA_ATOM, XA_WINDOW = 6, 4, 33
PROP_MODE_REPLACE = 0
PROPERTY_CHANGE_MASK, STRUCTURE_NOTIFY_MASK = 1 << 22, 1 << 17
MAP_NOTIFY = 19

height = int(sys.argv[1])
edge = sys.argv[2] if len(sys.argv) > 2 else "bottom"
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
root = x11.XDefaultRootWindow(display)
screen = x11.XDefaultScreen(display)
width, screen_height = x11.XDisplayWidth(display, screen), x11.XDisplayHeight(display, screen)


def atom(name):
    return x11.XInternAtom(display, name.encode(), 0)


def cardinals(window, name):
    kind, fmt, count, after, data = ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    if x11.XGetWindowProperty(display, window, atom(name), 0, 64, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                              ctypes.byref(count), ctypes.byref(after), ctypes.byref(data)) != 0 or not data.value:
        return []
    values = [ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[i] for i in range(count.value)]
    x11.XFree(data)
    return values


panel_mapped = False


def wait_for(condition, until_mapped=None):
    # Every change of a root property wakes the check: the manager's arrival and its work area. A manager
    # that has only just arrived may drop the panel's map request while it starts: with `until_mapped`, the
    # panel asks again whenever a fifth of a second passes with nothing new, until it shows.
    global panel_mapped
    event = (ctypes.c_long * 24)()
    connection = x11.XConnectionNumber(display)
    while not condition():
        if until_mapped and not panel_mapped and not x11.XPending(display):
            if not select.select([connection], [], [], 0.2)[0]:
                x11.XMapWindow(display, until_mapped)
                x11.XFlush(display)
                continue
        x11.XNextEvent(display, event)
        if event[0] & 0xFFFFFFFF == MAP_NOTIFY:
            panel_mapped = True


x11.XSelectInput(display, root, PROPERTY_CHANGE_MASK)
x11.XFlush(display)
wait_for(lambda: cardinals(root, "_NET_SUPPORTING_WM_CHECK"))

top = edge == "top"
if height > 0:
    y = 0 if top else screen_height - height
    panel = x11.XCreateSimpleWindow(display, root, 0, y, width, height, 0, 0, 0x303030)
    # Where it is put and its size are its own: the manager neither places nor resizes it.
    US_POSITION, P_POSITION, P_MIN_SIZE, P_MAX_SIZE = 1, 4, 16, 32
    hints = SizeHints(flags=US_POSITION | P_POSITION | P_MIN_SIZE | P_MAX_SIZE, x=0, y=y, width=width, height=height,
                      min_width=width, min_height=height, max_width=width, max_height=height)
    x11.XSetWMNormalHints(display, panel, ctypes.byref(hints))
    window_type = (ulong * 1)(atom("_NET_WM_WINDOW_TYPE_DOCK"))
    x11.XChangeProperty(display, panel, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PROP_MODE_REPLACE, window_type, 1)
    strut = [0, 0, height if top else 0, 0 if top else height]
    partial = (ctypes.c_long * 12)(*strut, 0, 0, 0, 0, 0, width - 1 if top else 0, 0, 0 if top else width - 1)
    x11.XChangeProperty(display, panel, atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PROP_MODE_REPLACE, partial, 12)
    x11.XChangeProperty(display, panel, atom("_NET_WM_STRUT"), XA_CARDINAL, 32, PROP_MODE_REPLACE,
                        (ctypes.c_long * 4)(*strut), 4)
    x11.XSelectInput(display, panel, STRUCTURE_NOTIFY_MASK)
    x11.XMapWindow(display, panel)
    x11.XFlush(display)
else:
    panel = None


def work_area():
    area = cardinals(root, "_NET_WORKAREA")
    return area[:4] if len(area) >= 4 else None


def leaves_strip_out():
    area = work_area()
    if area is None:
        return False
    if height == 0:
        return area[3] == screen_height  # no panel anywhere: the whole screen's height
    return area[1] >= height if top else area[1] + area[3] <= screen_height - height


wait_for(leaves_strip_out, panel)
print("ready", *work_area(), flush=True)

# Up until the caller closes standard input (or ends this process).
while sys.stdin.read(4096):
    pass
