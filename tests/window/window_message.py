#!/usr/bin/env python3
"""Sends a window the messages other clients send it.

Use: window_message.py close WINDOW_ID   its close button, as a window manager presses it:
                                         WM_DELETE_WINDOW
     window_message.py drag WINDOW_ID    a drag entering it from a window that has already gone,
                                         whose list of types it must ask the X server for
(the X server of $DISPLAY)"""
import ctypes
import sys


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):  # XEvent: 24 longs
    _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]


def xlib():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + \
        [ctypes.c_ulong] * 2
    x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


def message(x, display, window, kind, *data):
    event = Event()
    event.message.type = 33  # ClientMessage
    event.message.window = window
    event.message.message_type = x.XInternAtom(display, kind, 0)
    event.message.format = 32
    for i, value in enumerate(data):
        event.message.data[i] = value
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XFlush(display)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("close", "drag"):
        print(__doc__.strip())
        return 2
    window = int(sys.argv[2], 0)
    x = xlib()
    display = x.XOpenDisplay(None)
    if not display:
        print("window_message: no display")
        return 1
    if sys.argv[1] == "close":
        message(x, display, window, b"WM_PROTOCOLS", x.XInternAtom(display, b"WM_DELETE_WINDOW", 0), 0)
    else:
        # A window of ours, gone before the drag is told: its id names no window any more.
        gone = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0)
        x.XDestroyWindow(display, gone)
        x.XSync(display, 0)
        # XdndEnter: the source, protocol version 5 in the top byte and "ask for the type list".
        message(x, display, window, b"XdndEnter", gone, (5 << 24) | 1, 0, 0, 0)
    x.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
