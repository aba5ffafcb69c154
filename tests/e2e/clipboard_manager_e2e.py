#!/usr/bin/env python3
"""End-to-end test: what the program copied can still be pasted after it has exited, where a
clipboard manager runs, and the exit never waits long for one.

Usage: clipboard_manager_e2e.py PROGRAM ARTIFACT_DIR [CASE...]   (CASE: a case_* function name)

Each case has an X server of its own, a clipboard manager of the test's own
(clipboard_manager.py) or none, and the real program: the test copies a box's text with Ctrl+A
Ctrl+C, closes the window with Alt+F4 and times the exit from that key to the end of the process.
Then another program (xclip) pastes. A manager that saves gets the text types and the program's
own byte type (the box's exact bytes), the byte type only while it is no larger than 16 MiB; a
manager that never answers, or none, costs the exit no more than a moment.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dialog_layout as L  # noqa: E402
from clipboard_manager import ClipboardManager, selection_owner  # noqa: E402
from quorvel_e2e import ConverterDriver  # noqa: E402
from xsession import Failure, XSession, wait_for  # noqa: E402

PRIVATE_TARGET = "application/x-quorvel-bytes"
TEXT_TARGETS = ["UTF8_STRING", "text/plain;charset=utf-8", "text/plain"]
# The longest the exit may take from Alt+F4, a loaded machine and a sanitizer build's leak check
# included: the program itself waits for a manager about a second at most, where the toolkit's own
# wait, which this must tell apart, is five.
EXIT_BOUND = 3.0
# Decoded into the upper box: あ, a byte that is no UTF-8 (copied as text it becomes U+FFFD) and a
# line break.
ENCODED = "%E3%81%82%FF%0A"
BYTES = b"\xe3\x81\x82\xff\n"
AS_TEXT = "あ\ufffd\n".encode()
LARGE = 17 * 1024 * 1024  # over the 16 MiB the byte type is handed over up to


def note(message):
    print(f"ok: {message}", flush=True)


def start(x, program, artifacts, name):
    folder = os.path.join(artifacts, name)
    os.makedirs(folder, exist_ok=True)
    d = ConverterDriver(x, program, folder)
    d.wait_until_shown()
    return d


def copy_upper_box(d):
    """Ctrl+A, Ctrl+C in the upper box; waits until the program owns the clipboard."""
    d.x.set_clipboard(b"\x01not yet copied\x01")
    d.click_control(L.PLAIN_BOX)
    d.x.key("ctrl+a", "ctrl+c")
    wait_for("the program to offer the copy",
             lambda: PRIVATE_TARGET in d.x.clipboard("TARGETS").decode().split())


def timed_exit(d):
    """Seconds from Alt+F4 to the end of the process, which must end with status 0."""
    started = time.monotonic()
    d.x.key("alt+F4")
    while d.proc.poll() is None:
        if time.monotonic() - started > 20:
            raise Failure("the program was still running 20 s after Alt+F4")
        time.sleep(0.01)
    elapsed = time.monotonic() - started
    if d.proc.returncode != 0:
        raise Failure(f"the program ended with status {d.proc.returncode}")
    if elapsed > EXIT_BOUND:
        raise Failure(f"the exit took {elapsed:.2f} s, more than {EXIT_BOUND} s")
    return elapsed


def saved_targets(manager):
    return manager.wait("save-targets", 10, Failure).split()[1:]


def case_manager_keeps_the_copy(program, artifacts):
    x = XSession()
    manager = ClipboardManager("saves", x.env)
    try:
        manager.wait("owner", 10, Failure)
        d = start(x, program, artifacts, "saved")
        d.replace_text(L.ENCODED_BOX, ENCODED)
        x.key("Escape")
        copy_upper_box(d)
        elapsed = timed_exit(d)
        targets = saved_targets(manager)
        for wanted in TEXT_TARGETS + [PRIVATE_TARGET]:
            if wanted not in targets:
                raise Failure(f"the program asked the manager to save {targets}, not {wanted}")
        manager.wait("handed-over", 10, Failure)
        pasted, exact = x.clipboard(), x.clipboard(PRIVATE_TARGET)
        if (pasted, exact) != (AS_TEXT, BYTES):
            raise Failure(f"after the exit xclip pasted {pasted!r} as text and {exact!r} as "
                          f"bytes, not {AS_TEXT!r} and {BYTES!r}")
        note(f"copied {BYTES!r}, exited in {elapsed:.2f} s; the manager saved {targets} and "
             f"xclip pasted {pasted!r} as text and the exact bytes as {PRIVATE_TARGET}")
    finally:
        manager.close()
        x.close()


def case_large_copy_hands_over_text_only(program, artifacts):
    x = XSession()
    manager = ClipboardManager("saves", x.env)
    try:
        manager.wait("owner", 10, Failure)
        d = start(x, program, artifacts, "large")
        x.set_clipboard(b"a" * LARGE)
        d.click_control(L.PLAIN_BOX)
        x.key("ctrl+v")
        # A click ends a paste that is still arriving (and so would the copy's new owner of the
        # clipboard): the copy waits until the text shows in the box.
        first_line = d.layout.rect(20, 9, 100, 6)
        d.wait_for_pixels("the pasted text", first_line, lambda n: n >= 3, "large-pasted.png")
        copy_upper_box(d)
        elapsed = timed_exit(d)
        targets = saved_targets(manager)
        if PRIVATE_TARGET in targets or not set(TEXT_TARGETS) <= set(targets):
            raise Failure(f"for a copy of {LARGE} bytes the program asked the manager to save "
                          f"{targets}: the text types only, without {PRIVATE_TARGET}")
        note(f"copied {LARGE} bytes, exited in {elapsed:.2f} s; the manager was asked for "
             f"{targets}")
    finally:
        manager.close()
        x.close()


def case_silent_manager_or_none(program, artifacts):
    for behaviour in ("never-answers", None):
        x = XSession()
        manager = ClipboardManager(behaviour, x.env) if behaviour else None
        try:
            if manager:
                manager.wait("owner", 10, Failure)
            d = start(x, program, artifacts, behaviour or "no-manager")
            d.replace_text(L.PLAIN_BOX, "kept")
            copy_upper_box(d)
            elapsed = timed_exit(d)
            note(f"with {'a manager that never answers' if manager else 'no manager'} the "
                 f"exit took {elapsed:.2f} s")
        finally:
            if manager:
                manager.close()
            x.close()


def case_xfce4_clipman(program, artifacts):
    """A desktop's own manager: xfce4-clipman keeps the text it saw copied, but never answers
    SAVE_TARGETS, which used to hold the exit up for the toolkit's five seconds."""
    if not shutil.which("xfce4-clipman") or not shutil.which("dbus-daemon"):
        note("xfce4-clipman or dbus-daemon is not installed: the case with it is left out")
        return
    x = XSession()
    home = tempfile.TemporaryDirectory(prefix="quorvel-clipman-")
    x.env["HOME"] = home.name
    log = open(os.path.join(artifacts, "xfce4-clipman.log"), "wb")
    # A session bus of its own: the manager keeps its settings through it.
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                           env=x.env, stdout=subprocess.PIPE, stderr=log)
    clipman = None
    try:
        x.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        clipman = subprocess.Popen(["xfce4-clipman"], env=x.env, stdout=log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        wait_for("xfce4-clipman to own CLIPBOARD_MANAGER",
                 lambda: selection_owner(x.display, "CLIPBOARD_MANAGER"), timeout=20)
        d = start(x, program, artifacts, "xfce4-clipman")
        d.replace_text(L.ENCODED_BOX, ENCODED)
        x.key("Escape")
        copy_upper_box(d)
        elapsed = timed_exit(d)
        wait_for("the text pasted from xfce4-clipman", lambda: x.clipboard() == AS_TEXT,
                 timeout=5)
        note(f"under xfce4-clipman the exit took {elapsed:.2f} s and xclip pasted {AS_TEXT!r}")
    finally:
        for proc in (clipman, bus):
            if proc and proc.poll() is None:
                proc.terminate()
                proc.wait(5)
        bus.stdout.close()
        log.close()
        x.close()
        home.cleanup()


CASES = [case_manager_keeps_the_copy, case_large_copy_hands_over_text_only,
         case_silent_manager_or_none, case_xfce4_clipman]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[2])
    program, artifacts, only = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(artifacts, exist_ok=True)
    try:
        for case in CASES:
            if not only or case.__name__ in only:
                case(program, artifacts)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    print("PASSED")


if __name__ == "__main__":
    main()
