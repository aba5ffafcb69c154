#!/usr/bin/env python3
"""End-to-end test: a paste that does not arrive leaves the box as it was, and beeps.

Usage: paste_e2e.py PROGRAM ARTIFACT_DIR

Another program (xclip) offers a large text; Ctrl+V in the upper box starts the transfer, which
the X protocol carries in pieces (INCR), and the offering program is killed a moment later, in
the middle of it. The toolkit then waits for the next piece until its clipboard timeout and
hands back nothing. The box must keep its text, byte for byte, and the program must beep: the
test listens for the X keyboard extension's bell notifications, which XBell causes.

Exits 77 (CTest's SKIP_RETURN_CODE) while the program still uses the QScintilla edit box (it
links libqscintilla2): that box inserts nothing and says nothing, which is the fault this test
is for. Once the box of our own replaces it, the test runs by itself. QUORVEL_RUN_ON_OLD_BOX=1
runs it even so, to watch the old box fail.
"""

import ctypes
import ctypes.util
import os
import select
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dialog_layout as L  # noqa: E402
from xsession import Failure, XSession, wait_for  # noqa: E402

SKIP = 77
KEEP = "残す text\n".encode()
SENTINEL = b"\x01clipboard not yet copied\x01"
OFFERED = 200 * 1000 * 1000  # large enough that its transfer takes seconds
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

    def wait(self, timeout):
        deadline = time.monotonic() + timeout
        while self.poll() == 0 and time.monotonic() < deadline:
            select.select([self.x.XConnectionNumber(self.dpy)], [], [], 0.05)
        return self.count


def uses_qscintilla(program):
    needed = subprocess.run(["readelf", "-d", program], capture_output=True, text=True).stdout
    return "qscintilla" in needed.lower()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    program, artifacts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if uses_qscintilla(program) and not os.environ.get("QUORVEL_RUN_ON_OLD_BOX"):
        print("SKIP: the program still uses the QScintilla box, which leaves a failed paste "
              "unnoticed (expected to fail there)", flush=True)
        return SKIP
    os.makedirs(artifacts, exist_ok=True)
    x = XSession()
    os.environ.update(x.env)
    log_path = os.path.join(artifacts, "paste-quorvel.log")
    proc = x.start([program], log_path)
    offer = None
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

        x.set_clipboard(KEEP)
        x.click(*plain)
        x.key("ctrl+a", "ctrl+v")

        # xclip reads what it offers from its standard input and keeps it in a child.
        offer = subprocess.Popen(["xclip", "-i", "-selection", "clipboard", "-quiet"],
                                 stdin=subprocess.PIPE, env=x.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=True)
        offer.stdin.write(b"a" * OFFERED)
        offer.stdin.close()
        wait_for("xclip to own the clipboard",
                 lambda: x.run("xclip", "-o", "-selection", "clipboard", "-t", "TARGETS",
                               check=False).strip() != b"", timeout=30)
        bells = Bells()
        x.click(*plain)
        x.key("ctrl+a", "ctrl+v")
        time.sleep(0.3)  # the transfer is under way
        os.killpg(offer.pid, signal.SIGKILL)
        offer.wait()
        offer = None
        problems = []
        if bells.wait(20) == 0:
            problems.append("no beep after the paste broke off")
        else:
            print("ok: the program beeped when the paste broke off", flush=True)
        x.set_clipboard(SENTINEL)
        x.click(*plain)
        x.key("ctrl+a", "ctrl+c")
        wait_for("the box's text on the clipboard", lambda: x.clipboard() != SENTINEL,
                 timeout=20)
        got = x.clipboard()
        if got != KEEP:
            problems.append(f"the box holds {len(got)} bytes ({got[:20]!r}...), not {KEEP!r}")
        else:
            print("ok: the box kept its text", flush=True)
        if problems:
            raise Failure("; ".join(problems))
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        with open(log_path, errors="replace") as log:
            print("program output:\n" + log.read(), flush=True)
        return 1
    finally:
        if offer is not None:
            os.killpg(offer.pid, signal.SIGKILL)
            offer.wait()
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        x.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
