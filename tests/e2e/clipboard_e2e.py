#!/usr/bin/env python3
"""End-to-end tests of bytes between programs, and of a clipboard that never takes the window away.

Usage: clipboard_e2e.py SCENARIO PROGRAM ARTIFACT_DIR

Scenarios:
  instances-LOCALE  two instances of the program on one X server, started in LOCALE (C.UTF-8,
                    ja_JP.SJIS or ja_JP.EUC-JP, made with localedef): bytes copied from one upper
                    box to the other with Ctrl+C/Ctrl+V and with the middle button (the primary
                    selection) arrive byte for byte: all 256 values, FF E3 41 00 42, and a text
                    that ends in a zero byte. Skipped (77) where the locale cannot be made.
  owners            clipboard owners of the test's own (selection_owner.py) that hang, trickle,
                    die in the middle or offer only a picture: the context menu opens without
                    asking them anything, Escape, a click or Alt+F4 end the wait, an owner that
                    dies or loses the clipboard to another program ends it at once, and each time
                    the box keeps its text and the program beeps.
  close-under-openbox  Alt+F4 while a paste waits for a hung owner, under openbox: the window
                    manager's close request ends the wait, and the window closes.
  drag              a drag from one instance's box into the other's: the bytes arrive as they are
                    and the first box keeps them (between programs a drag copies); and another
                    program's UTF-8 text dropped (drag_source.py) arrives as it sends it.

A box's bytes are set by decoding their percent-hex form in the lower box, and read back through
the clipboard's application/x-quorvel-bytes target, so that no text conversion stands between
the test and the bytes.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dialog_layout as L  # noqa: E402
import drag_source  # noqa: E402
from codepage_e2e import make_locale  # noqa: E402
from desktop_e2e import start_openbox  # noqa: E402
from paste_e2e import Bells  # noqa: E402
from quorvel_e2e import PRIVATE_TARGET, SENTINEL, ConverterDriver  # noqa: E402
from selection_owner import SelectionOwner  # noqa: E402
from xsession import Failure, XSession, wait_for  # noqa: E402

SKIPPED = 77
# locale: charmap for localedef, or None for one every glibc has
LOCALES = {"C.UTF-8": None, "ja_JP.SJIS": "SHIFT_JIS", "ja_JP.EUC-JP": "EUC-JP"}
PAYLOADS = [
    ("all 256 byte values", bytes(range(256))),
    ("FF E3 41 00 42", b"\xFF\xE3\x41\x00\x42"),
    ("a text ending in a zero byte", "あ".encode() + b"\x00"),
]
KEEP = b"keep \xFF\x00 this"
# An answer the user asked for comes at once; these bounds are for a loaded machine, and stay
# well below the 10 s a silent owner is given, which is what an unanswered Escape would cost.
PROMPT = 5


def percent_hex(data):
    return "".join(f"%{b:02X}" for b in data)


class Instance(ConverterDriver):
    """One running program, its window placed at `left` so that two fit side by side."""

    def __init__(self, x, program, artifacts, name, left, env=None):
        folder = os.path.join(artifacts, name)
        os.makedirs(folder, exist_ok=True)
        session_env = x.env
        x.env = dict(session_env, **(env or {}))
        try:
            super().__init__(x, program, folder)
        finally:
            x.env = session_env
        self.name = name
        self.wait_until_shown()
        x.run("xdotool", "windowmove", str(self.window), str(left), "20")
        wait_for(f"{name}'s window to move", lambda: x.geometry(self.window)[0] == left)
        self.layout = self.layout_of(self.window, L.CONVERTER_SIZE)

    def focus(self, control):
        """Gives the window the keyboard and clicks a control."""
        # Without a window manager nothing gives a clicked window the keyboard; the test does
        # what one would.
        if self.x.input_focus() != self.window:
            self.x.run("xdotool", "windowfocus", str(self.window))
            wait_for(f"{self.name} to take the focus",
                     lambda: self.x.input_focus() == self.window)
        self.click_control(control)

    def set_bytes(self, data):
        """The upper box holds exactly data: its percent-hex form decoded."""
        self.x.set_clipboard(percent_hex(data).encode())
        self.focus(L.ENCODED_BOX)
        # The paste is seen on the screen before the decode button is clicked: a click while a
        # paste still waits for its owner would end it.
        first_line = self.layout.rect(20, 116, 30, 8)
        self.x.key("ctrl+a", "Delete")
        self.wait_for_pixels("the encoded box to be empty", first_line, lambda n: n == 1,
                             "encoded-cleared.png")
        self.x.key("ctrl+v")
        self.wait_for_pixels("the pasted percent-hex form", first_line, lambda n: n >= 3,
                             "encoded-pasted.png")
        self.click_control(L.DECODE_BUTTON)
        got = self.raw()
        self.check(got == data, f"{self.name}: decoding set {got!r}, not {data!r}")

    def raw(self, box=L.PLAIN_BOX, timeout=10):
        """A box's bytes as it copies them; None when it copied nothing (an empty box)."""
        self.x.set_clipboard(SENTINEL)
        self.focus(box)
        self.x.key("ctrl+a", "ctrl+c")
        try:
            wait_for(f"{self.name}'s box on the clipboard",
                     lambda: self.x.clipboard() != SENTINEL, timeout=timeout)
        except Failure:
            return None
        return self.x.clipboard(PRIVATE_TARGET)

    def clear(self):
        self.focus(L.PLAIN_BOX)
        self.x.key("ctrl+a", "Delete")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()

    def output(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()


# --- Two instances --------------------------------------------------------------------------


def instances(x, program, artifacts, locale, env):
    a = Instance(x, program, artifacts, f"{locale}-a", 0, env)
    b = Instance(x, program, artifacts, f"{locale}-b", 640, env)
    problems = []
    try:
        for what, data in PAYLOADS:
            a.set_bytes(data)

            b.set_bytes(KEEP)
            a.focus(L.PLAIN_BOX)
            x.key("ctrl+a", "ctrl+c")
            # The other program pastes only once this one holds the copy; before, the clipboard
            # may still be its own.
            wait_for(f"{a.name}'s copy", lambda: x.clipboard(PRIVATE_TARGET) == data)
            b.focus(L.PLAIN_BOX)
            x.key("ctrl+a", "ctrl+v")
            got = b.raw()
            if got != data:
                problems.append(f"{locale}, {what}, Ctrl+C/Ctrl+V: {got!r}")
            else:
                print(f"ok: {locale}: {what} copied with Ctrl+C, pasted with Ctrl+V", flush=True)

            b.clear()
            a.focus(L.PLAIN_BOX)
            x.key("ctrl+a")  # offers the selection as the primary selection
            wait_for(f"{a.name}'s primary selection", lambda: x.run(
                "xclip", "-o", "-selection", "primary", "-t", PRIVATE_TARGET, check=False,
                timeout=5) == data)
            bx, by = b.layout.centre(*L.PLAIN_BOX)
            x.run("xdotool", "mousemove", str(round(bx)), str(round(by)), "click", "2")
            got = b.raw()
            if got != data:
                problems.append(f"{locale}, {what}, middle button: {got!r}")
            else:
                print(f"ok: {locale}: {what} selected, pasted with the middle button",
                      flush=True)
        if problems:
            raise Failure("; ".join(problems))
    except Failure:
        for instance in (a, b):
            print(f"{instance.name} said:\n{instance.output()}", flush=True)
        raise
    finally:
        a.close()
        b.close()


# --- Owners of the test's own ---------------------------------------------------------------


def menu_opens_without_asking(d, owner):
    """What went wrong when the box's context menu opened; None when it opened asking the
    clipboard's owner nothing."""
    before = len(owner.requests())
    x, y = d.layout.centre(*L.PLAIN_BOX)
    d.x.run("xdotool", "mousemove", str(round(x)), str(round(y)), "click", "3")
    try:
        wait_for("the context menu", d.popups, timeout=20)
    except Failure as failure:
        return str(failure)
    asked = owner.requests()[before:]
    d.x.key("Escape")
    wait_for("the menu to close", lambda: not d.popups())
    return f"opening the menu asked the clipboard's owner for {asked}" if asked else None


def cursor_serial():
    """The serial of the pointer's present picture (XFixes), which changes with the picture."""
    import ctypes
    import ctypes.util

    class CursorImage(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                    ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort),
                    ("yhot", ctypes.c_ushort), ("cursor_serial", ctypes.c_ulong)]

    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(None)
    try:
        image = xfixes.XFixesGetCursorImage(dpy)
        serial = image.contents.cursor_serial
        x11.XFree(image)
        return serial
    finally:
        x11.XCloseDisplay(dpy)


def owners(x, program, artifacts):
    bells = Bells()
    d = Instance(x, program, artifacts, "owners", 0)
    owner = None
    problems = []

    def restart():
        nonlocal d, owner
        owner.close()  # before the new box's text goes through the clipboard, as in expect
        owner = None
        d.close()
        d = Instance(x, program, artifacts, "owners-again", 0)
        d.set_bytes(KEEP)

    def start_owner(behaviour):
        nonlocal owner
        if owner:
            owner.close()
        owner = SelectionOwner(behaviour, x.env)
        owner.wait("owner", 20, Failure)
        return owner

    def paste_and_wait_for(state):
        """Pastes, and waits until the owner reports a state starting with `state` once more
        than before; the bell count before the paste."""
        def count():
            return sum(1 for s in owner.poll() if s.startswith(state))

        d.focus(L.PLAIN_BOX)
        seen = count()
        before = bells.poll()
        x.key("ctrl+a", "ctrl+v")
        wait_for(f"the owner to report {state!r} again", lambda: count() > seen, timeout=20)
        return before

    def expect(case, before, *, bound=PROMPT):
        """A beep within `bound` s, and the box as it was."""
        nonlocal owner
        faults = []
        if bells.wait(before, bound) == before:
            faults.append(f"no beep within {bound} s")
        # Gone before the box is read back, which takes the clipboard: xclip, asked whether it
        # has it yet, must not meet an owner that never answers.
        asked = owner.requests()
        owner.close()
        owner = None
        got = d.raw()
        if got != KEEP:
            faults.append(f"the box holds {got!r}")
        if faults:
            problems.append(f"{case}: {', '.join(faults)}")
            if d.proc.poll() is None and got != KEEP:
                d.set_bytes(KEEP)
        else:
            print(f"ok: {case}: the box kept its text and the program beeped", flush=True)
        return asked

    try:
        d.set_bytes(KEEP)

        start_owner("hangs")
        problem = menu_opens_without_asking(d, owner)
        if problem:
            problems.append(f"hung owner: {problem}")
        else:
            print("ok: the context menu opened while the clipboard's owner hangs, asking it "
                  "nothing", flush=True)
        # Opening the menu may have asked this owner already; each case gets a fresh one, and
        # one again after reading the box back, which takes the clipboard.
        start_owner("hangs")
        resting = cursor_serial()
        before = paste_and_wait_for("request ")
        times = [s for s in owner.poll() if s.startswith("time ")]
        if not times or times[-1] == "time 0":
            problems.append(f"the paste asked with CurrentTime, not its key press's time "
                            f"({times})")
        time.sleep(1.5)
        busy = cursor_serial()
        if busy == resting:
            problems.append("no busy pointer 1.5 s into the wait")
        else:
            print("ok: the pointer changed while the paste waited", flush=True)
        x.key("Escape")
        expect("hung owner, Escape", before)
        if d.proc.poll() is not None:
            raise Failure("Escape during the wait closed the window")

        start_owner("hangs")
        before = paste_and_wait_for("request ")
        d.click_control(L.ENCODED_BOX)
        expect("hung owner, a click", before)

        # Another program takes the clipboard: the hung owner has nothing more to give.
        start_owner("hangs")
        before = paste_and_wait_for("request ")
        x.set_clipboard(b"another program's copy")
        expect("hung owner, the clipboard taken by another program", before)

        start_owner("hangs")
        before = paste_and_wait_for("request ")
        x.key("alt+F4")
        try:
            wait_for("Alt+F4 to close the window", lambda: d.proc.poll() is not None,
                     timeout=PROMPT)
            print(f"ok: Alt+F4 ended the wait and closed the window (status "
                  f"{d.proc.returncode})", flush=True)
        except Failure as failure:
            problems.append(f"hung owner, Alt+F4: {failure}")
        if bells.wait(before, 1) == before:
            problems.append("hung owner, Alt+F4: no beep")
        restart()

        start_owner("trickles")
        problem = menu_opens_without_asking(d, owner)
        if problem:
            problems.append(f"trickling owner: {problem}")
        start_owner("trickles")
        before = paste_and_wait_for("piece 2")
        x.key("Escape")
        expect("trickling owner, Escape", before)

        start_owner("exits-mid-transfer")
        before = paste_and_wait_for("exit")
        expect("owner that exits mid-transfer", before)

        start_owner("offers-only-png")
        before = paste_and_wait_for("request ")
        asked = expect("owner that offers only image/png", before)
        if asked != ["request TARGETS"]:
            problems.append(f"the paste asked the picture's owner for {asked}")

        # Another program's UTF-8 as it sends it: bytes that are not UTF-8 and a final zero byte.
        foreign = b"\xEF\xBB\xBFa\xFF\x00"
        subprocess.run(["xclip", "-i", "-selection", "clipboard", "-t", "UTF8_STRING"],
                       input=foreign, env=x.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=10, check=True)
        wait_for("xclip to own the clipboard",
                 lambda: x.clipboard("UTF8_STRING") == foreign)
        d.focus(L.PLAIN_BOX)
        x.key("ctrl+a", "ctrl+v")
        got = d.raw()
        if got != foreign:
            problems.append(f"another program's UTF8_STRING {foreign!r} arrived as {got!r}")
        else:
            print(f"ok: another program's UTF8_STRING {foreign!r} arrived as it was", flush=True)
        if problems:
            raise Failure("; ".join(problems))
    except Failure:
        if problems:
            print("before that: " + "; ".join(problems), flush=True)
        print(f"the program said:\n{d.output()}", flush=True)
        if owner:
            print(f"the owner reported {owner.poll()}", flush=True)
        raise
    finally:
        if owner:
            owner.close()
        d.close()


def close_under_a_window_manager(x, program, artifacts):
    """Under openbox Alt+F4 is the window manager's, and reaches the program as a close request:
    that too ends the wait, and the window closes."""
    wm = start_openbox(x, artifacts)
    bells = Bells()
    d = Instance(x, program, artifacts, "close-under-openbox", 0)
    owner = SelectionOwner("hangs", x.env)
    try:
        owner.wait("owner", 20, Failure)
        d.focus(L.PLAIN_BOX)
        before = bells.poll()
        x.key("ctrl+v")
        owner.wait("request TARGETS", 20, Failure)
        x.key("alt+F4")
        wait_for("the window manager's close to close the window", lambda: d.proc.poll() is not None,
                 timeout=PROMPT)
        if bells.wait(before, 1) == before:
            raise Failure("the close ended the wait without a beep")
        print(f"ok: under openbox Alt+F4 ended the wait and closed the window (status "
              f"{d.proc.returncode})", flush=True)
    except Failure:
        print(f"the program said:\n{d.output()}", flush=True)
        raise
    finally:
        owner.close()
        d.close()
        wm.terminate()
        wm.wait()


# --- Drag and drop --------------------------------------------------------------------------


def drag(x, program, artifacts):
    a = Instance(x, program, artifacts, "drag-a", 0)
    b = Instance(x, program, artifacts, "drag-b", 640)
    data = b"\xFF\xE3\x41\x00\x42"
    try:
        a.set_bytes(data)
        a.focus(L.PLAIN_BOX)
        x.key("ctrl+a")
        ax, ay = a.layout.rect(*L.PLAIN_BOX)[:2]
        ax, ay = ax + 8, ay + 8  # on the selected text, at the box's start
        bx, by = b.layout.centre(*L.PLAIN_BOX)
        x.run("xdotool", "mousemove", str(round(ax)), str(round(ay)), "mousedown", "1")
        for step in range(1, 21):
            t = step / 20
            x.run("xdotool", "mousemove", str(round(ax + (bx - ax) * t)),
                  str(round(ay + (by - ay) * t)))
            time.sleep(0.05)
        time.sleep(0.3)
        x.run("xdotool", "mouseup", "1")
        got = wait_for("the drop in the other program",
                       lambda: b.raw(timeout=2), timeout=20)
        a.check(got == data, f"the drop put {got!r} into the other program's box, not {data!r}")
        print(f"ok: {data!r} dragged into the other program arrived as it was", flush=True)
        kept = a.raw()
        a.check(kept == data, f"the drag out left {kept!r} in the box it came from")
        print("ok: the box the drag came from kept its bytes", flush=True)

        # Another program's text, dropped: the bytes as it sends them, as a paste takes them.
        foreign = b"\xEF\xBB\xBFa\xFF\x00"
        b.clear()
        asked = drag_source.drop(b.window, bx, by, foreign, Failure)
        got = b.raw()
        b.check(got == foreign, f"another program's drop of UTF8_STRING {foreign!r} arrived as "
                f"{got!r} (the box asked for {asked})")
        print(f"ok: another program's drop of UTF8_STRING {foreign!r} arrived as it was",
              flush=True)
    except Failure:
        for instance in (a, b):
            print(f"{instance.name} said:\n{instance.output()}", flush=True)
        raise
    finally:
        a.close()
        b.close()


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[2])
    scenario = sys.argv[1]
    program, artifacts = os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    os.makedirs(artifacts, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="quorvel-locales-") as locpath:
        env = None
        if scenario.startswith("instances-"):
            locale = scenario[len("instances-"):]
            if locale not in LOCALES:
                sys.exit(f"unknown locale {locale}")
            env = {"LC_ALL": locale}
            if LOCALES[locale]:
                reason = make_locale(locpath, locale, LOCALES[locale])
                if reason:
                    print(f"skipped: {reason}", flush=True)
                    return SKIPPED
                env["LOCPATH"] = locpath
        elif scenario not in ("owners", "close-under-openbox", "drag"):
            sys.exit(f"unknown scenario {scenario}")
        x = XSession()
        os.environ.update(x.env)
        try:
            if env is not None:
                instances(x, program, artifacts, locale, env)
            elif scenario == "owners":
                owners(x, program, artifacts)
            elif scenario == "close-under-openbox":
                close_under_a_window_manager(x, program, artifacts)
            else:
                drag(x, program, artifacts)
        except Failure as failure:
            print(f"FAILED: {failure}", flush=True)
            return 1
        finally:
            x.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
