#!/usr/bin/env python3
"""Writes what an X11 window shows, as a binary PPM (P6), to standard output.

Usage: x11-grab.py [WINDOW] (on $DISPLAY; the root window, the whole screen, when no WINDOW id is given).
Talks to libX11 directly, so it needs no package."""
import ctypes
import sys

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
ulong = ctypes.c_ulong


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ulong), ("green_mask", ulong), ("blue_mask", ulong)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ulong),
                ("backing_pixel", ulong), ("save_under", ctypes.c_int), ("colormap", ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ulong, ctypes.POINTER(XWindowAttributes)]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ulong,
                          ctypes.c_int]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
window = int(sys.argv[1]) if len(sys.argv) > 1 else x11.XDefaultRootWindow(display)
attributes = XWindowAttributes()
if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
    sys.exit("no such window")
width, height = attributes.width, attributes.height
ZPixmap, AllPlanes = 2, 0xFFFFFFFF
image = x11.XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap)
if not image:
    sys.exit("the window cannot be read")
image = image.contents
# A true-colour screen (Xvfb's depth 24) keeps each pixel in 32 bits, blue in the lowest byte.
if image.bits_per_pixel != 32 or image.byte_order != 0:
    sys.exit("only 32-bit least-significant-byte-first pixels are read")
rows = ctypes.string_at(image.data, image.bytes_per_line * height)
pixels = bytearray(width * height * 3)
for y in range(height):
    row = rows[y * image.bytes_per_line:y * image.bytes_per_line + width * 4]
    line = bytearray(width * 3)
    line[0::3] = row[2::4]
    line[1::3] = row[1::4]
    line[2::3] = row[0::4]
    pixels[y * width * 3:(y + 1) * width * 3] = line
sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (width, height))
sys.stdout.buffer.write(pixels)
