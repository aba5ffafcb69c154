#!/usr/bin/env python3
"""A clipboard manager of the test's own: what keeps copied text once the program that copied it
has gone.

Usage: clipboard_manager.py BEHAVIOUR   (one of the keys of BEHAVIOURS; $DISPLAY is the server)

It owns CLIPBOARD_MANAGER. Asked to convert it to SAVE_TARGETS, it reads the list of targets from
the requestor's property (or, without one, asks the clipboard for TARGETS), converts CLIPBOARD to
each of them, INCR transfers included, takes the clipboard over, and only then answers the
request, as a desktop's clipboard manager does. From then on it serves what it saved. It reports
each step as one line on its standard output ("owner", "save-targets NAME...", "saved NAME SIZE",
"handed-over", "served NAME") so that a test waits for states rather than for time, and it leaves
when its standard input closes. Xlib through ctypes, bound in selection_owner.py.

ClipboardManager starts one and follows its reports.
"""

import ctypes
import os
import select
import signal
import subprocess
import sys
import time

from selection_owner import (ERROR_HANDLER, NONE, PROP_MODE_REPLACE, PROPERTY_CHANGE_MASK,
                             PROPERTY_NOTIFY, SELECTION_NOTIFY, SELECTION_REQUEST, XA_ATOM,
                             XEvent, _xlib)

BEHAVIOURS = {
    "saves": "saves the clipboard when asked and serves it afterwards",
    "never-answers": "owns CLIPBOARD_MANAGER and reads no request",
}

PROPERTY_NEW_VALUE = 0
ANY_PROPERTY_TYPE = 0
# Pieces of an INCR transfer this manager sends when it serves; and the longest property it reads
# at once, in 32-bit units.
PIECE = 256 * 1024
READ_UNITS = 1 << 22
# How long a conversion of the clipboard may take before the manager gives up on that target.
CONVERT_TIMEOUT = 30


def report(state):
    sys.stdout.write(state + "\n")
    sys.stdout.flush()


class Manager:
    def __init__(self):
        self.x = x = _xlib()
        # A requestor may go away while a reply is on the way: an X error is reported, not the
        # end of the process (Xlib's default handler exits).
        self._on_error = ERROR_HANDLER(self._x_error)
        x.XSetErrorHandler(self._on_error)
        self.dpy = x.XOpenDisplay(None)
        if not self.dpy:
            raise SystemExit("clipboard_manager: cannot open the display")
        self.window = x.XCreateSimpleWindow(self.dpy, x.XDefaultRootWindow(self.dpy),
                                            0, 0, 1, 1, 0, 0, 0)
        x.XSelectInput(self.dpy, self.window, PROPERTY_CHANGE_MASK)
        self.atom = lambda name: x.XInternAtom(self.dpy, name.encode(), 0)  # noqa: E731
        self.clipboard = self.atom("CLIPBOARD")
        self.manager = self.atom("CLIPBOARD_MANAGER")
        self.save_targets = self.atom("SAVE_TARGETS")
        self.targets = self.atom("TARGETS")
        self.incr = self.atom("INCR")
        self.transfer = self.atom("QUORVEL_TEST_MANAGER")
        self.saved = {}  # target atom -> (type atom, format, bytes)
        self.pending = []  # events that arrived while a conversion was waited for

    @staticmethod
    def _x_error(_display, _event):
        report("x-error")
        return 0

    def name(self, atom):
        pointer = self.x.XGetAtomName(self.dpy, atom)
        if not pointer:
            return str(atom)
        value = ctypes.string_at(pointer).decode(errors="replace")
        self.x.XFree(pointer)
        return value

    def own(self, selection):
        self.x.XSetSelectionOwner(self.dpy, selection, self.window, 0)
        if self.x.XGetSelectionOwner(self.dpy, selection) != self.window:
            raise SystemExit("clipboard_manager: the server did not give it the selection")

    # Events.

    def next_event(self, timeout=None):
        """The next X event; None when standard input has closed or timeout s have passed."""
        if self.pending and timeout is None:
            return self.pending.pop(0)
        event = XEvent()
        fd = self.x.XConnectionNumber(self.dpy)
        deadline = None if timeout is None else time.monotonic() + timeout
        while not self.x.XPending(self.dpy):
            left = None if deadline is None else deadline - time.monotonic()
            if left is not None and left <= 0:
                return None
            ready = select.select([fd, sys.stdin], [], [], left)[0]
            if sys.stdin in ready and not os.read(sys.stdin.fileno(), 4096):
                raise SystemExit(0)
        self.x.XNextEvent(self.dpy, ctypes.byref(event))
        return event

    def read_property(self, window, prop):
        """(type, format, bytes) of a property, deleted once read; None when there is none."""
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        items, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        chunks, offset = [], 0
        while True:
            status = self.x.XGetWindowProperty(
                self.dpy, window, prop, offset, READ_UNITS, 0, ANY_PROPERTY_TYPE,
                ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(items),
                ctypes.byref(after), ctypes.byref(data))
            if status != 0 or kind.value == NONE:
                return None
            # Xlib hands format-32 items over as C longs.
            unit = {8: 1, 16: 2, 32: ctypes.sizeof(ctypes.c_long)}[fmt.value]
            chunk = ctypes.string_at(data, items.value * unit) if data else b""
            if data:
                self.x.XFree(data)
            if fmt.value == 32:
                chunk = b"".join(chunk[i:i + 4] for i in range(0, len(chunk), unit))
            chunks.append(chunk)
            offset += len(chunk) // 4
            if after.value == 0:
                break
        self.x.XDeleteProperty(self.dpy, window, prop)
        self.x.XFlush(self.dpy)
        return kind.value, fmt.value, b"".join(chunks)

    def convert(self, target):
        """CLIPBOARD converted to target as (type, format, bytes), or None."""
        self.x.XConvertSelection(self.dpy, self.clipboard, target, self.transfer, self.window, 0)
        self.x.XFlush(self.dpy)
        deadline = time.monotonic() + CONVERT_TIMEOUT
        while True:
            event = self.next_event(deadline - time.monotonic())
            if event is None:
                return None
            if event.type == SELECTION_NOTIFY and event.selection.requestor == self.window:
                break
            self.pending.append(event)
        if event.selection.property == NONE:
            return None
        value = self.read_property(self.window, self.transfer)
        if value is None or value[0] != self.incr:
            return value
        pieces = []
        while True:
            event = self.next_event(deadline - time.monotonic())
            if event is None:
                return None
            if (event.type != PROPERTY_NOTIFY or event.property.window != self.window or
                    event.property.atom != self.transfer or
                    event.property.state != PROPERTY_NEW_VALUE):
                if event.type != PROPERTY_NOTIFY:
                    self.pending.append(event)
                continue
            piece = self.read_property(self.window, self.transfer)
            if piece is None:
                return None
            if not piece[2]:
                return piece[0], piece[1], b"".join(pieces)
            pieces.append(piece[2])

    # Answers.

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

    def save(self, request):
        targets = None
        if request.property != NONE:
            listed = self.read_property(request.requestor, request.property)
            if listed is not None and listed[0] == XA_ATOM and listed[1] == 32:
                targets = listed[2]
        if targets is None:
            listed = self.convert(self.targets)
            targets = listed[2] if listed else b""
        atoms = [int.from_bytes(targets[i:i + 4], sys.byteorder)
                 for i in range(0, len(targets) - 3, 4)]
        atoms = [a for a in atoms if a not in (NONE, self.targets, self.save_targets)]
        report("save-targets " + " ".join(self.name(a) for a in atoms))
        self.saved = {}
        for target in atoms:
            value = self.convert(target)
            if value is not None:
                self.saved[target] = value
                report(f"saved {self.name(target)} {len(value[2])}")
        self.own(self.clipboard)
        self.notify(request, request.property)
        report("handed-over")

    def serve(self, request):
        prop = request.property or request.target
        if request.target == self.targets:
            atoms = [self.targets, *self.saved]
            data = (ctypes.c_ulong * len(atoms))(*atoms)
            self.x.XChangeProperty(self.dpy, request.requestor, prop, XA_ATOM, 32,
                                   PROP_MODE_REPLACE, data, len(atoms))
            return self.notify(request, prop)
        if request.target not in self.saved:
            return self.notify(request, NONE)
        kind, fmt, value = self.saved[request.target]
        if len(value) > PIECE:
            return self.notify(request, NONE)  # the test reads back only small texts
        buffer = ctypes.create_string_buffer(value, len(value))
        self.x.XChangeProperty(self.dpy, request.requestor, prop, kind, 8, PROP_MODE_REPLACE,
                               buffer, len(value))
        self.notify(request, prop)
        report("served " + self.name(request.target))

    def run(self, behaviour):
        self.own(self.manager)
        report("owner")
        if behaviour == "never-answers":
            while os.read(sys.stdin.fileno(), 4096):
                pass
            return
        while True:
            event = self.next_event()
            if event.type != SELECTION_REQUEST:
                continue
            request = event.request
            if request.selection == self.manager and request.target == self.save_targets:
                self.save(request)
            elif request.selection == self.clipboard and self.saved:
                self.serve(request)
            else:
                self.notify(request, NONE)


def selection_owner(display, name):
    """The window that owns a selection on an X display, 0 for none."""
    x = _xlib()
    dpy = x.XOpenDisplay(display.encode())
    if not dpy:
        raise OSError(f"cannot open the display {display}")
    try:
        return x.XGetSelectionOwner(dpy, x.XInternAtom(dpy, name.encode(), 0))
    finally:
        x.XCloseDisplay(dpy)


class ClipboardManager:
    """The test's side: starts a manager with a behaviour and waits for the states it reports."""

    def __init__(self, behaviour, env):
        if behaviour not in BEHAVIOURS:
            raise ValueError(behaviour)
        self.behaviour = behaviour
        self.states = []
        self._buffer = b""
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), behaviour],
                                     env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, start_new_session=True)

    def read(self, timeout):
        """Takes in what the manager has reported within timeout s."""
        out = self.proc.stdout.fileno()
        if not select.select([out], [], [], max(0, timeout))[0]:
            return False
        chunk = os.read(out, 65536)
        if not chunk:
            self.proc.wait()
            error = self.proc.stderr.read().decode(errors="replace").strip()
            raise EOFError(f"the clipboard manager ({self.behaviour}) ended "
                           f"(status {self.proc.returncode}); it reported {self.states}"
                           + (f": {error}" if error else ""))
        self._buffer += chunk
        *lines, self._buffer = self._buffer.split(b"\n")
        self.states += [line.decode() for line in lines]
        return True

    def wait(self, prefix, timeout, failure):
        """The first reported state that starts with prefix; failure(message) when none comes."""
        deadline = time.monotonic() + timeout
        while True:
            found = [s for s in self.states if s.startswith(prefix)]
            if found:
                return found[0]
            left = deadline - time.monotonic()
            if left <= 0:
                raise failure(f"the clipboard manager ({self.behaviour}) did not report "
                              f"'{prefix}' in {timeout:.0f} s; it reported {self.states}")
            try:
                self.read(left)
            except EOFError as error:
                raise failure(str(error)) from None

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
    # The manager goes with the test if the test is killed (a CTest timeout).
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    if os.getppid() == 1:
        return
    Manager().run(sys.argv[1])


if __name__ == "__main__":
    main()
