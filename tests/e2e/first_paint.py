#!/usr/bin/env python3
"""Times a program from its start to its first window being mapped and then painted.

Usage: first_paint.py PROGRAM RUNS   (on the X server in $DISPLAY)

It listens to the root window for MapNotify, so the map time is the server's own news rather than
a poll, then reads the window's pixels back every 2 ms until they hold at least three colours
(the program paints its whole window in one flush; before that the area is uniform). libX11 is
reached through ctypes so no polling tool has to be started between samples.
"""

import ctypes
import ctypes.util
import os
import select
import signal
import statistics
import subprocess
import sys
import time

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19
Z_PIXMAP = 2
ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)
MIN_SIZE = 100  # Qt also maps small helper windows; the dialog is larger than this
SAMPLE_STEP = 7


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class Xlib:
    def __init__(self):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x.XSetErrorHandler.argtypes = [ERROR_HANDLER]
        self.x = x
        # A window that goes away between the map and a read is not worth dying for.
        self._ignore = ERROR_HANDLER(lambda display, error: 0)
        x.XSetErrorHandler(self._ignore)
        self.dpy = x.XOpenDisplay(None)
        if not self.dpy:
            sys.exit(f"cannot open display {os.environ.get('DISPLAY')!r}")
        self.root = x.XDefaultRootWindow(self.dpy)
        x.XSelectInput(self.dpy, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        x.XSync(self.dpy, 0)
        self.fd = x.XConnectionNumber(self.dpy)

    def drain(self):
        """Windows mapped since the last call, in order."""
        mapped = []
        event = XEvent()
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(event))
            if event.type == MAP_NOTIFY and not event.xmap.override_redirect:
                mapped.append(event.xmap.window)
        return mapped

    def geometry(self, window):
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        ok = self.x.XGetGeometry(self.dpy, window, *(ctypes.byref(v) for v in (
            root, x, y, w, h, border, depth)))
        return (x.value, y.value, w.value, h.value) if ok else None

    def colours(self, rect):
        """Distinct pixel values on a sparse grid over a rectangle of the screen."""
        x, y, w, h = rect
        image = self.x.XGetImage(self.dpy, self.root, x, y, w, h, ALL_PLANES, Z_PIXMAP)
        if not image:
            return 0
        try:
            img = image.contents
            step = img.bits_per_pixel // 8
            raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
            seen = set()
            for row in range(0, img.height, SAMPLE_STEP):
                line = row * img.bytes_per_line
                for col in range(0, img.width, SAMPLE_STEP):
                    seen.add(raw[line + col * step:line + col * step + step])
            return len(seen)
        finally:
            self.x.XDestroyImage(image)


def one_run(xlib, program, timeout=30.0):
    xlib.drain()
    start = time.perf_counter()
    proc = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)
    try:
        window = rect = None
        mapped_at = painted_at = None
        while time.perf_counter() - start < timeout and painted_at is None:
            if window is None:
                select.select([xlib.fd], [], [], 0.002)
                now = time.perf_counter()
                for candidate in xlib.drain():
                    geometry = xlib.geometry(candidate)
                    if geometry and geometry[2] >= MIN_SIZE and geometry[3] >= MIN_SIZE:
                        window, rect, mapped_at = candidate, geometry, now
                        break
                if window is None:
                    if proc.poll() is not None:
                        raise RuntimeError(f"program exited with {proc.returncode} unmapped")
                    continue
            now = time.perf_counter()
            if xlib.colours(rect) >= 3:
                painted_at = now
            else:
                time.sleep(0.002)
        if painted_at is None:
            raise RuntimeError(f"no painted window within {timeout:.0f} s")
        return (mapped_at - start) * 1000, (painted_at - start) * 1000
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        # Let the server finish unmapping before the next run listens again.
        xlib.x.XSync(xlib.dpy, 0)
        time.sleep(0.05)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    program, runs = sys.argv[1], int(sys.argv[2])
    xlib = Xlib()
    mapped, painted = [], []
    for run in range(1, runs + 1):
        m, p = one_run(xlib, program)
        mapped.append(m)
        painted.append(p)
        print(f"run {run:2}: mapped {m:6.1f} ms, painted {p:6.1f} ms", flush=True)
    print(f"median of {runs}: mapped {statistics.median(mapped):.1f} ms, "
          f"painted {statistics.median(painted):.1f} ms")


if __name__ == "__main__":
    main()
