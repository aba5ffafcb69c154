#!/usr/bin/env python3
"""A clipboard owner that misbehaves: the offering program of a paste that never arrives whole.

Usage: selection_owner.py BEHAVIOUR   (one of the keys of BEHAVIOURS; $DISPLAY is the server)

It owns CLIPBOARD, offers text (TARGETS: TARGETS, UTF8_STRING, text/plain;charset=utf-8) and
answers a request for the text with an incremental (INCR) transfer, then fails the requestor in
the way its behaviour names; or it answers nothing at all, or offers only a picture. It reports
each step it reaches as one line on its standard output (each request with the time it names),
so that a test waits for states rather than for time, and it leaves when its standard input
closes. Xlib through ctypes: the interpreter running the tests need not be the system's, so no
Python X binding can be relied upon.

SelectionOwner starts one and follows its reports.
"""

import ctypes
import ctypes.util
import os
import select
import signal
import subprocess
import sys
import time

# What each behaviour does after taking the clipboard.
BEHAVIOURS = {
    # Sends the first piece of the text, sees the requestor take it, and answers no more.
    "stalls-mid-transfer": "first piece, then silence",
    # Sends the first piece, sees the requestor take it, and exits.
    "exits-mid-transfer": "first piece, then exit",
    # Exits at the first request it gets (the list of targets), answering none.
    "exits-before-answering": "exit at the first request",
    # Lists its targets, then exits at the request for the text itself, before any of it.
    "exits-before-the-text": "targets, then exit at the request for the text",
    # Answers no request at all, not even TARGETS: a program that hangs.
    "hangs": "no answer to anything",
    # Sends the text one byte a second, for as long as the requestor takes it.
    "trickles": "one byte a second",
    # Offers only a picture (TARGETS: TARGETS, image/png) and sends it to whoever asks for it.
    "offers-only-png": "a picture and nothing else",
    # An old client: knows no TARGETS and sends its text only as STRING (Latin-1).
    "latin1-without-targets": "STRING only, no list of targets",
}
# What the old client sends: "café" in Latin-1.
LATIN1 = b"caf\xe9"

ANNOUNCED = 4 * 1000 * 1000  # the size the INCR property promises; the lower bound ICCCM asks
PIECE = b"a" * 65536
# The start of a PNG file: what a picture's bytes look like, were they pasted.
PNG = b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x01\x00\x00\x00\x01"

PROPERTY_NOTIFY, SELECTION_REQUEST = 28, 30
SELECTION_NOTIFY = 31
PROPERTY_DELETE = 1
PROPERTY_CHANGE_MASK = 1 << 22
XA_ATOM = 4
PROP_MODE_REPLACE = 0
NONE = 0


class SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong),
                ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class SelectionNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong),
                ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class PropertyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("atom", ctypes.c_ulong), ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("request", SelectionRequest),
                ("selection", SelectionNotify), ("property", PropertyEvent),
                ("pad", ctypes.c_long * 24)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def _xlib():
    """Xlib with the calls the test's own X clients make (this owner, the drag source and the
    clipboard manager)."""
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    dpy, win, atom = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong
    x.XOpenDisplay.restype = dpy
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [dpy]
    x.XDefaultRootWindow.restype = win
    x.XDefaultRootWindow.argtypes = [dpy]
    x.XCreateSimpleWindow.restype = win
    x.XCreateSimpleWindow.argtypes = [dpy, win, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                      ctypes.c_ulong]
    x.XInternAtom.restype = atom
    x.XInternAtom.argtypes = [dpy, ctypes.c_char_p, ctypes.c_int]
    x.XSetSelectionOwner.argtypes = [dpy, atom, win, ctypes.c_ulong]
    x.XGetAtomName.restype = ctypes.c_void_p
    x.XGetAtomName.argtypes = [dpy, atom]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XGetSelectionOwner.restype = win
    x.XGetSelectionOwner.argtypes = [dpy, atom]
    x.XConvertSelection.argtypes = [dpy, atom, atom, atom, win, ctypes.c_ulong]
    x.XSelectInput.argtypes = [dpy, win, ctypes.c_long]
    x.XChangeProperty.argtypes = [dpy, win, atom, atom, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_void_p, ctypes.c_int]
    x.XDeleteProperty.argtypes = [dpy, win, atom]
    x.XGetWindowProperty.argtypes = [dpy, win, atom, ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                     atom, ctypes.POINTER(atom), ctypes.POINTER(ctypes.c_int),
                                     ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_void_p)]
    x.XSendEvent.argtypes = [dpy, win, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XPending.argtypes = [dpy]
    x.XNextEvent.argtypes = [dpy, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = [dpy]
    x.XSync.argtypes = [dpy, ctypes.c_int]
    x.XConnectionNumber.argtypes = [dpy]
    x.XSetErrorHandler.argtypes = [ERROR_HANDLER]
    return x


def report(state):
    sys.stdout.write(state + "\n")
    sys.stdout.flush()


class Owner:
    def __init__(self):
        self.x = x = _xlib()
        # The requestor may destroy its window while a reply is on the way: an X error here is
        # reported, not the end of the process (Xlib's default handler exits).
        self._on_error = ERROR_HANDLER(self._x_error)
        x.XSetErrorHandler(self._on_error)
        self.dpy = x.XOpenDisplay(None)
        if not self.dpy:
            raise SystemExit("selection_owner: cannot open the display")
        self.window = x.XCreateSimpleWindow(self.dpy, x.XDefaultRootWindow(self.dpy),
                                            0, 0, 1, 1, 0, 0, 0)
        atom = lambda name: x.XInternAtom(self.dpy, name.encode(), 0)  # noqa: E731
        self.clipboard, self.targets = atom("CLIPBOARD"), atom("TARGETS")
        self.incr = atom("INCR")
        self.texts = [atom("UTF8_STRING"), atom("text/plain;charset=utf-8")]
        self.png = atom("image/png")
        self.string = atom("STRING")
        self.names = {self.targets: "TARGETS", self.texts[0]: "UTF8_STRING",
                      self.texts[1]: "text/plain;charset=utf-8", self.png: "image/png",
                      self.string: "STRING"}

    @staticmethod
    def _x_error(_display, _event):
        report("x-error")
        return 0

    def take_clipboard(self):
        self.x.XSetSelectionOwner(self.dpy, self.clipboard, self.window, 0)
        if self.x.XGetSelectionOwner(self.dpy, self.clipboard) != self.window:
            raise SystemExit("selection_owner: the server did not give it the clipboard")
        report("owner")

    def next_event(self):
        """The next X event; None when standard input has closed (the test is done)."""
        event = XEvent()
        fd = self.x.XConnectionNumber(self.dpy)
        while not self.x.XPending(self.dpy):
            ready = select.select([fd, sys.stdin], [], [])[0]
            if sys.stdin in ready and not os.read(sys.stdin.fileno(), 4096):
                return None
        self.x.XNextEvent(self.dpy, ctypes.byref(event))
        return event

    def notify(self, request, prop):
        reply = XEvent()
        reply.selection.type = SELECTION_NOTIFY
        reply.selection.requestor = request.requestor
        reply.selection.selection = request.selection
        reply.selection.target = request.target
        reply.selection.property = prop
        reply.selection.time = request.time
        self.x.XSendEvent(self.dpy, request.requestor, 0, 0, ctypes.byref(reply))
        self.x.XFlush(self.dpy)

    def change(self, window, prop, kind, fmt, data, count):
        self.x.XChangeProperty(self.dpy, window, prop, kind, fmt, PROP_MODE_REPLACE, data, count)

    def answer_targets(self, request, offered):
        atoms = (ctypes.c_ulong * (1 + len(offered)))(self.targets, *offered)  # C longs to Xlib
        self.change(request.requestor, request.property, XA_ATOM, 32, atoms, len(atoms))
        self.notify(request, request.property)

    def answer(self, request, data):
        buffer = ctypes.create_string_buffer(data, len(data))
        self.change(request.requestor, request.property, request.target, 8, buffer, len(data))
        self.notify(request, request.property)

    def start_incr(self, request):
        # Property changes on the requestor's window must reach us before it can delete the
        # INCR property, so the mask goes first.
        self.x.XSelectInput(self.dpy, request.requestor, PROPERTY_CHANGE_MASK)
        size = (ctypes.c_ulong * 1)(ANNOUNCED)
        self.change(request.requestor, request.property, self.incr, 32, size, 1)
        self.notify(request, request.property)

    def wait_for_delete(self, request):
        while True:
            event = self.next_event()
            if event is None:
                return False
            if event.type == SELECTION_REQUEST:
                # Another request while this transfer is open: refused.
                self.notify(event.request, NONE)
            elif (event.type == PROPERTY_NOTIFY and event.property.window == request.requestor
                  and event.property.atom == request.property
                  and event.property.state == PROPERTY_DELETE):
                return True

    def run(self, behaviour):
        self.take_clipboard()
        while True:
            event = self.next_event()
            if event is None:
                return
            if event.type != SELECTION_REQUEST:
                continue
            request = event.request
            report("request " + self.names.get(request.target, str(request.target)))
            report(f"time {request.time}")
            if behaviour == "exits-before-answering":
                return self.exit()
            if behaviour == "hangs":
                continue
            png = behaviour == "offers-only-png"
            if request.property == NONE or request.selection != self.clipboard:
                self.notify(request, NONE)
            elif behaviour == "latin1-without-targets":
                if request.target == self.string:
                    self.answer(request, LATIN1)
                else:
                    self.notify(request, NONE)
            elif request.target == self.targets:
                self.answer_targets(request, [self.png] if png else self.texts)
            elif png:
                if request.target == self.png:
                    self.answer(request, PNG)
                else:
                    self.notify(request, NONE)
            elif request.target not in self.texts:
                self.notify(request, NONE)
            elif behaviour == "exits-before-the-text":
                return self.exit()
            elif behaviour == "trickles":
                return self.trickle(request)
            else:
                return self.break_off(request, behaviour)

    def pause(self, seconds):
        """Sleeps, unless standard input closes first (then False)."""
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            if select.select([sys.stdin], [], [], left)[0] and not os.read(sys.stdin.fileno(),
                                                                            4096):
                return False
        return True

    def trickle(self, request):
        self.start_incr(request)
        report("incr")
        if not self.wait_for_delete(request):
            return
        byte = ctypes.create_string_buffer(b"a", 1)
        for count in range(1, 1 << 30):
            if not self.pause(1):
                return
            self.change(request.requestor, request.property, request.target, 8, byte, 1)
            self.x.XFlush(self.dpy)
            report(f"piece {count}")
            if not self.wait_for_delete(request):
                return

    def break_off(self, request, behaviour):
        self.start_incr(request)
        report("incr")
        if not self.wait_for_delete(request):
            return
        piece = ctypes.create_string_buffer(PIECE, len(PIECE))
        self.change(request.requestor, request.property, request.target, 8, piece, len(PIECE))
        self.x.XFlush(self.dpy)
        report("piece")
        if not self.wait_for_delete(request):
            return
        report("taken")
        if behaviour == "exits-mid-transfer":
            return self.exit()
        # Silence: the connection stays open and nothing more is read from it.
        report("silent")
        while os.read(sys.stdin.fileno(), 4096):
            pass

    def exit(self):
        self.x.XCloseDisplay(self.dpy)
        report("exit")


class SelectionOwner:
    """The test's side: starts an owner with a behaviour and waits for the states it reports."""

    def __init__(self, behaviour, env):
        if behaviour not in BEHAVIOURS:
            raise ValueError(behaviour)
        self.behaviour = behaviour
        self.states = []
        self._buffer = b""
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), behaviour],
                                     env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, start_new_session=True)

    def wait(self, state, timeout, failure):
        """Returns once the owner has reported state; failure(message) when it cannot."""
        deadline = time.monotonic() + timeout
        out = self.proc.stdout.fileno()
        while state not in self.states:
            left = deadline - time.monotonic()
            if left <= 0:
                raise failure(f"the clipboard owner ({self.behaviour}) did not reach "
                              f"'{state}' in {timeout:.0f} s; it reported {self.states}")
            if not select.select([out], [], [], left)[0]:
                continue
            chunk = os.read(out, 4096)
            if not chunk:
                self.proc.wait()
                error = self.proc.stderr.read().decode(errors="replace").strip()
                raise failure(f"the clipboard owner ({self.behaviour}) ended before '{state}' "
                              f"(status {self.proc.returncode}); it reported {self.states}"
                              + (f": {error}" if error else ""))
            self._buffer += chunk
            *lines, self._buffer = self._buffer.split(b"\n")
            self.states += [line.decode() for line in lines]
        return self.states

    def poll(self):
        """The states reported so far, without waiting for more."""
        out = self.proc.stdout.fileno()
        while select.select([out], [], [], 0)[0]:
            chunk = os.read(out, 4096)
            if not chunk:
                break
            self._buffer += chunk
            *lines, self._buffer = self._buffer.split(b"\n")
            self.states += [line.decode() for line in lines]
        return self.states

    def requests(self):
        return [state for state in self.poll() if state.startswith("request ")]

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        for stream in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            if not stream.closed:
                stream.close()


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in BEHAVIOURS:
        sys.exit(__doc__.strip().splitlines()[2])
    # The owner goes with the test if the test is killed (a CTest timeout).
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    if os.getppid() == 1:
        return
    Owner().run(sys.argv[1])


if __name__ == "__main__":
    main()
