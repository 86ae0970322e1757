#!/usr/bin/env python3
"""A desktop's tray for the tray icon tests (Xlib through ctypes): takes the screen's tray selection, tells
the clients so, and takes in every icon that asks to dock, each over the one before at the tray's left edge.

  TrayHost.py <x> <y>     runs the tray at that place on the screen until it is killed
"""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XReparentWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
x11.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XAddToSaveSet.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

CLIENT_MESSAGE = 33
STRUCTURE_NOTIFY_MASK = 1 << 17
ICON = 32


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def main():
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no display")
    root = x11.XDefaultRootWindow(display)
    tray = x11.XCreateSimpleWindow(display, root, int(sys.argv[1]), int(sys.argv[2]), ICON, ICON, 0, 0, 0)
    x11.XMapWindow(display, tray)
    selection = x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0)
    x11.XSetSelectionOwner(display, selection, tray, 0)
    manager = Event()
    manager.xclient.type = CLIENT_MESSAGE
    manager.xclient.window = root
    manager.xclient.message_type = x11.XInternAtom(display, b"MANAGER", 0)
    manager.xclient.format = 32
    manager.xclient.data[0] = 0
    manager.xclient.data[1] = selection
    manager.xclient.data[2] = tray
    x11.XSendEvent(display, root, 0, STRUCTURE_NOTIFY_MASK, ctypes.byref(manager))
    x11.XFlush(display)
    opcode = x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_OPCODE", 0)
    event = Event()
    while True:
        x11.XNextEvent(display, ctypes.byref(event))
        if event.type != CLIENT_MESSAGE or event.xclient.message_type != opcode or event.xclient.data[1] != 0:
            continue
        icon = event.xclient.data[2]
        # As every tray does, so that the icon outlives the tray and can dock in the next one.
        x11.XAddToSaveSet(display, icon)
        x11.XReparentWindow(display, icon, tray, 0, 0)
        x11.XResizeWindow(display, icon, ICON, ICON)
        x11.XMapWindow(display, icon)
        x11.XFlush(display)


main()
