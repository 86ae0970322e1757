#!/usr/bin/env python3
"""Does to an X window what a user or a window manager would, for the window tests (Xlib through ctypes):

  x11_poke.py close <window id>        sends the window manager's close request (WM_DELETE_WINDOW)
  x11_poke.py key <window id> <keysym> <hold ms>
                                       gives the window the keyboard and presses a key, holding it that long
  x11_poke.py pixel <x> <y>            prints the screen's red, green and blue there (0 to 255)
"""
import ctypes
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

CLIENT_MESSAGE = 33


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def close(display, window):
    event = Event()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))


def key(display, window, name, hold_ms):
    xtest = ctypes.CDLL("libXtst.so.6")
    xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    x11.XRaiseWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    revert_to_parent = 2
    x11.XRaiseWindow(display, window)
    x11.XSetInputFocus(display, window, revert_to_parent, 0)
    code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
    xtest.XTestFakeKeyEvent(display, code, 1, 0)
    x11.XSync(display, 0)
    time.sleep(hold_ms / 1000.0)
    xtest.XTestFakeKeyEvent(display, code, 0, 0)


def pixel(display, x, y):
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.c_void_p]
    all_planes = 0xFFFFFFFF
    z_pixmap = 2
    image = x11.XGetImage(display, x11.XDefaultRootWindow(display), x, y, 1, 1, all_planes, z_pixmap)
    if not image:
        sys.exit("no image")
    value = x11.XGetPixel(image, 0, 0)
    x11.XDestroyImage(image)
    print((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)


def main():
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no display")
    if sys.argv[1] == "close":
        close(display, int(sys.argv[2], 0))
    elif sys.argv[1] == "key":
        key(display, int(sys.argv[2], 0), sys.argv[3], int(sys.argv[4]))
    elif sys.argv[1] == "pixel":
        pixel(display, int(sys.argv[2]), int(sys.argv[3]))
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


main()
