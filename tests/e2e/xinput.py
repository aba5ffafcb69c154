"""X input and repaint news from this process's own X connection, for measurements.

Input goes through the XTEST extension (XTestFakeKeyEvent and friends) on a connection of our
own, so no tool is started per event and the moment an input leaves is known to well under a
millisecond: it is taken just before the request is flushed to the server.

Repaints are the server's own news: a DAMAGE object on the program's window, at the level that
reports every rectangle drawn (DamageReportRawRectangles), sends an event for each drawing the
program does into the window, with the rectangle drawn. Qt draws a window by putting its back
buffer's changed area into it, so one event, or a few, arrive per repaint. An event is stamped
with the moment it is read, in a select() loop that wakes as soon as it arrives.
"""

import ctypes
import ctypes.util
import select
import time

DAMAGE_REPORT_RAW_RECTANGLES = 0


class XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort)]


class XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong),
                ("damage", ctypes.c_ulong), ("level", ctypes.c_int), ("more", ctypes.c_int),
                ("timestamp", ctypes.c_ulong), ("area", XRectangle), ("geometry", XRectangle)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("damage", XDamageNotifyEvent),
                ("pad", ctypes.c_long * 24)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def _lib(name, fallback):
    return ctypes.CDLL(ctypes.util.find_library(name) or fallback)


class XInput:
    def __init__(self):
        x = _lib("X11", "libX11.so.6")
        tst = _lib("Xtst", "libXtst.so.6")
        dmg = _lib("Xdamage", "libXdamage.so.1")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XFlush", "XPending", "XConnectionNumber"):
            getattr(x, name).argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSetErrorHandler.argtypes = [ERROR_HANDLER]
        tst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                          ctypes.c_ulong]
        tst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                             ctypes.c_ulong]
        tst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                             ctypes.c_int, ctypes.c_ulong]
        dmg.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_int)]
        dmg.XDamageCreate.restype = ctypes.c_ulong
        dmg.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        dmg.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x, self.tst, self.dmg = x, tst, dmg
        # A window that goes away under a damage object is not worth dying for.
        self._ignore = ERROR_HANDLER(lambda display, error: 0)
        x.XSetErrorHandler(self._ignore)
        self.dpy = x.XOpenDisplay(None)
        if not self.dpy:
            raise RuntimeError("cannot open the X display")
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not dmg.XDamageQueryExtension(self.dpy, ctypes.byref(event_base),
                                         ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_notify = event_base.value  # XDamageNotify is the extension's event 0
        self.fd = x.XConnectionNumber(self.dpy)
        self.damage = None
        self.window = None

    def watch(self, window):
        """Reports drawing into window from now on (one window at a time)."""
        if self.damage is not None:
            self.dmg.XDamageDestroy(self.dpy, self.damage)
        self.window = window
        self.damage = self.dmg.XDamageCreate(self.dpy, window, DAMAGE_REPORT_RAW_RECTANGLES)
        self.x.XSync(self.dpy, 0)
        self.drain()

    def drain(self):
        """Rectangles drawn since the last call: [(time, x, y, w, h)], window coordinates."""
        now = time.perf_counter()
        drawn = []
        event = XEvent()
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(event))
            if event.type == self.damage_notify:
                a = event.damage.area
                drawn.append((now, a.x, a.y, a.width, a.height))
        return drawn

    def wait(self, timeout):
        """Waits up to timeout s for news from the server; the rectangles drawn meanwhile."""
        if not self.x.XPending(self.dpy):
            select.select([self.fd], [], [], max(timeout, 0))
        return self.drain()

    # Input. Each returns the moment its events were flushed to the server.

    def _keycode(self, name):
        sym = self.x.XStringToKeysym(name.encode())
        code = self.x.XKeysymToKeycode(self.dpy, sym) if sym else 0
        if not code:
            raise ValueError(f"no key for {name!r}")
        return code

    def key(self, combo):
        """A key press and release, xdotool's way of naming it: "ctrl+End", "a", "BackSpace"."""
        names = combo.split("+")
        aliases = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}
        codes = [self._keycode(aliases.get(n, n)) for n in names]
        for code in codes:
            self.tst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        for code in reversed(codes):
            self.tst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        return self._flush()

    def move(self, x, y):
        self.tst.XTestFakeMotionEvent(self.dpy, -1, round(x), round(y), 0)
        return self._flush()

    def button(self, pressed, number=1):
        self.tst.XTestFakeButtonEvent(self.dpy, number, 1 if pressed else 0, 0)
        return self._flush()

    def click(self, x, y):
        self.tst.XTestFakeMotionEvent(self.dpy, -1, round(x), round(y), 0)
        self.tst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.tst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        return self._flush()

    def _flush(self):
        at = time.perf_counter()
        self.x.XFlush(self.dpy)
        return at
