#!/usr/bin/env python3
"""End-to-end test: a paste that does not arrive leaves the box as it was, and beeps.

Usage: paste_e2e.py PROGRAM ARTIFACT_DIR

A clipboard owner of the test's own (selection_owner.py) offers a text and fails the paste in
each of the ways below: it stops in the middle of the incremental (INCR) transfer, staying
silent or exiting, or it exits before it has answered anything, or before any of the text. The
paste ends when the owner leaves, or after 10 s in which nothing arrived, and hands back
nothing. Each time the box must keep its text, byte for byte, and the program must beep: the
test listens for the X keyboard extension's bell notifications, which XBell causes. The owner
reports where it stopped, so the test waits for states; the one wait it cannot shorten is the
silent owner's 10 s.
"""

import ctypes
import ctypes.util
import os
import select
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dialog_layout as L  # noqa: E402
from selection_owner import SelectionOwner  # noqa: E402
from xsession import Failure, XSession, wait_for  # noqa: E402

KEEP = "残す text\n".encode()
SENTINEL = b"\x01clipboard not yet copied\x01"

# How the owner fails the paste, and the last state it reports once it has.
CASES = [
    ("stalls-mid-transfer", "silent"),
    ("exits-mid-transfer", "exit"),
    ("exits-before-answering", "exit"),
    ("exits-before-the-text", "exit"),
]
# A silent owner's 10 s, and room for a loaded machine.
BELL_TIMEOUT = 20
XKB_USE_CORE_KBD = 0x100
XKB_BELL_NOTIFY = 8
XKB_BELL_NOTIFY_MASK = 1 << 8


class Bells:
    """Counts bell notifications on the X server in $DISPLAY."""

    def __init__(self):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 5
        x.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong,
                                      ctypes.c_ulong]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x = x
        self.dpy = x.XOpenDisplay(None)
        opcode, event, error = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        major, minor = ctypes.c_int(1), ctypes.c_int(0)
        if not x.XkbQueryExtension(self.dpy, ctypes.byref(opcode), ctypes.byref(event),
                                   ctypes.byref(error), ctypes.byref(major),
                                   ctypes.byref(minor)):
            raise Failure("the X server has no keyboard extension to report bells")
        self.event_base = event.value
        x.XkbSelectEvents(self.dpy, XKB_USE_CORE_KBD, XKB_BELL_NOTIFY_MASK, XKB_BELL_NOTIFY_MASK)
        x.XSync(self.dpy, 0)
        self.count = 0

    def poll(self):
        # XkbAnyEvent: type, serial, send_event, display, time, then xkb_type.
        buffer = (ctypes.c_long * 24)()
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, buffer)
            raw = bytes(buffer)
            kind = int.from_bytes(raw[0:4], "little")
            xkb_type = int.from_bytes(raw[40:44], "little")
            if kind == self.event_base and xkb_type == XKB_BELL_NOTIFY:
                self.count += 1
        return self.count

    def wait(self, more_than, timeout):
        """The count once it exceeds more_than, or as it stands after timeout s."""
        deadline = time.monotonic() + timeout
        while self.poll() <= more_than and time.monotonic() < deadline:
            select.select([self.x.XConnectionNumber(self.dpy)], [], [], 0.05)
        return self.count


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    program, artifacts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(artifacts, exist_ok=True)
    x = XSession()
    os.environ.update(x.env)
    log_path = os.path.join(artifacts, "paste-quorvel.log")
    proc = x.start([program], log_path)
    owner = None
    try:
        def mapped():
            if proc.poll() is not None:
                raise Failure(f"the program exited with status {proc.returncode}")
            windows = x.visible_windows(pid=proc.pid)
            return windows[0] if len(windows) == 1 else None

        window = wait_for("the main window", mapped, timeout=20)
        wait_for("the main window to take the focus", lambda: x.input_focus() == window)
        caption_shot = os.path.join(artifacts, "paste_e2e-caption.png")
        layout = L.measure(x, window, L.CONVERTER_SIZE, caption_shot, wait_for)
        plain = layout.centre(*L.PLAIN_BOX)

        def box_text():
            x.set_clipboard(SENTINEL)
            x.click(*plain)
            x.key("ctrl+a", "ctrl+c")
            wait_for("the box's text on the clipboard", lambda: x.clipboard() != SENTINEL,
                     timeout=20)
            return x.clipboard()

        first_line = layout.relative(layout.rect(12, 9, 60, 6))
        shot = os.path.join(artifacts, "paste_e2e-box.png")

        def box_shows(wanted):
            x.snapshot(window, shot)
            return wanted(x.colours(shot, first_line))

        def fill_box():
            x.set_clipboard(KEEP)
            x.click(*plain)
            x.key("ctrl+a", "Delete")
            wait_for("the box to be empty", lambda: box_shows(lambda n: n == 1))
            x.key("ctrl+v")
            # Seen on the screen before the box is copied out: the copy takes the clipboard,
            # and a paste whose owner gives it up ends there.
            wait_for("the pasted text", lambda: box_shows(lambda n: n >= 3))
            if box_text() != KEEP:
                raise Failure(f"the box did not take {KEEP!r} from an ordinary paste")

        fill_box()

        bells = Bells()
        problems = []
        for behaviour, last_state in CASES:
            owner = SelectionOwner(behaviour, x.env)
            owner.wait("owner", 20, Failure)
            before = bells.poll()
            x.click(*plain)
            x.key("ctrl+a", "ctrl+v")
            steps = " → ".join(owner.wait(last_state, 20, Failure))
            faults = []
            if bells.wait(before, BELL_TIMEOUT) == before:
                faults.append("no beep")
            got = box_text()
            owner.close()
            owner = None
            if got != KEEP:
                faults.append(f"the box holds {len(got)} bytes ({got[:20]!r}...), not {KEEP!r}")
            if faults:
                problems.append(f"{behaviour} ({steps}): {', '.join(faults)}")
                if got != KEEP:
                    fill_box()  # so that the next case starts from the same text
            else:
                print(f"ok: {behaviour} ({steps}): the box kept its text and beeped", flush=True)
        if problems:
            raise Failure("; ".join(problems))
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        with open(log_path, errors="replace") as log:
            print("program output:\n" + log.read(), flush=True)
        return 1
    finally:
        if owner is not None:
            owner.close()
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        x.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
