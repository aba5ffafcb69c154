#!/usr/bin/env python3
"""End-to-end test: the program with a screen reader's kind of client listening on AT-SPI.

Usage: screen_reader_e2e.py PROGRAM ARTIFACT_DIR

Run under dbus-run-session: a session bus of the test's own, from which the accessibility bus
starts. A client registered for text changes makes the toolkit send every text event over the
bus, which is what a screen reader does; the program must survive typing, Backspace, a paste,
both conversions and undo, and each change must arrive as an insertion or a removal carrying the
text that changed, at the place where it changed. Exits 77 (skipped) where AT-SPI cannot start.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dialog_layout as L  # noqa: E402
from quorvel_e2e import ConverterDriver  # noqa: E402
from xsession import Failure, XSession, wait_for  # noqa: E402

SKIP = 77
PLAIN_NAME = "元の文字列"
ENCODED_NAME = "%ほげ形式"


class Skip(Exception):
    """The test cannot run on this machine; the reason says why."""


def note(message):
    print(f"ok: {message}", flush=True)


def check(condition, message):
    if not condition:
        raise Failure(message)


def import_pyatspi(x):
    try:
        import pyatspi
        from gi.repository import GLib
    except ImportError as error:
        # Debian's pyatspi is for Debian's Python, which may not be the one running this.
        system = "/usr/bin/python3"
        if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system):
            x.close()
            os.execv(system, [system] + sys.argv)
        raise Skip(f"pyatspi is not installed ({error})")
    return pyatspi, GLib


class Listener:
    """Text events of the program's boxes as the bus delivers them, in order."""

    def __init__(self, pyatspi, GLib):
        self.pyatspi = pyatspi
        self.proc = None  # the program, whose death ends any wait
        self.context = GLib.MainContext.default()
        self.events = []
        pyatspi.Registry.registerEventListener(
            self.on_event, "object:text-changed", "object:text-caret-moved",
            "object:text-selection-changed")

    def on_event(self, event):
        try:
            name = event.source.name
        except Exception:  # noqa: BLE001 - the source may be gone already
            name = None
        self.events.append((event.type, name, event.detail1, event.detail2,
                            event.any_data if isinstance(event.any_data, str) else None))

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def take(self):
        self.pump()
        taken, self.events = self.events, []
        return taken

    def wait(self, what, predicate, timeout=10):
        """Pumps the bus until predicate holds for the changes seen so far; those changes."""
        seen = []

        def probe():
            if self.proc is not None and self.proc.poll() is not None:
                raise Failure(f"the program died (status {self.proc.returncode}) waiting for "
                              f"{what}; the bus delivered {seen!r}")
            self.pump()
            seen.extend(self.events)
            self.events = []
            return predicate(seen)

        try:
            wait_for(what, probe, timeout=timeout)
        except Failure:
            raise Failure(f"{what}: the bus delivered only {seen!r}") from None
        return seen


def changes(seen, box):
    """(kind, offset, text) of each text change of one box: kind 'insert' or 'delete'."""
    out = []
    for kind, name, offset, _length, text in seen:
        if name == box and kind.startswith("object:text-changed:"):
            out.append((kind.rsplit(":", 1)[1], offset, text))
    return out


def find(node, predicate, depth=0):
    if predicate(node):
        return node
    if depth > 12:
        return None
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        found = child and find(child, predicate, depth + 1)
        if found:
            return found
    return None


def scenario(x, program, artifacts):
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise Skip("no session bus (run the test under dbus-run-session)")
    pyatspi, GLib = import_pyatspi(x)
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount  # noqa: B018 - reaching the registry starts the accessibility bus
    except Exception as error:  # noqa: BLE001 - whatever the bindings raise
        raise Skip(f"the AT-SPI registry cannot be reached: {error}")
    listener = Listener(pyatspi, GLib)

    x.env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    x.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    d = ConverterDriver(x, program, artifacts)
    listener.proc = d.proc

    def alive(after):
        check(d.proc.poll() is None, f"the program died ({d.proc.returncode}) after {after}")

    try:
        d.wait_until_shown()

        def boxes():
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                plain = app and find(app, lambda n: n.name == PLAIN_NAME)
                if plain:
                    return plain, find(app, lambda n: n.name == ENCODED_NAME)
            return None

        # The registry answers slowly on a busy machine.
        plain, encoded = wait_for("the boxes on the accessibility bus", boxes, timeout=40)
        for box in (plain, encoded):
            check(box.description and box.description != box.name,
                  f"the box {box.name} is described as {box.description!r}")
            note(f"the box {box.name} is described as {box.description!r}")
        listener.take()

        # Typing, one character at a time.
        d.click_control(L.PLAIN_BOX)
        x.type("ab")
        seen = listener.wait("'a' and 'b' announced as typed",
                             lambda s: len(changes(s, PLAIN_NAME)) >= 2)
        alive("typing two characters")
        check(changes(seen, PLAIN_NAME)[:2] == [("insert", 0, "a"), ("insert", 1, "b")],
              f"typing announced {changes(seen, PLAIN_NAME)}")
        check(any(kind == "object:text-caret-moved" and name == PLAIN_NAME and offset == 2
                  for kind, name, offset, _, _ in seen), f"no caret move to 2 in {seen}")
        note("typed 'ab': insert 'a' at 0, insert 'b' at 1, the caret at 2")

        x.key("BackSpace")
        seen = listener.wait("Backspace announced", lambda s: changes(s, PLAIN_NAME))
        alive("Backspace")
        check(changes(seen, PLAIN_NAME) == [("delete", 1, "b")],
              f"Backspace announced {changes(seen, PLAIN_NAME)}")
        note("Backspace: delete 'b' at 1")

        # A paste from another program, over nothing selected.
        x.set_clipboard("xyzあ".encode("utf-8"))
        listener.take()
        x.key("ctrl+v")
        seen = listener.wait("the paste announced", lambda s: changes(s, PLAIN_NAME))
        alive("a paste")
        check(changes(seen, PLAIN_NAME) == [("insert", 1, "xyzあ")],
              f"the paste announced {changes(seen, PLAIN_NAME)}")
        note("Ctrl+V of 'xyzあ': insert 'xyzあ' at 1")

        # Encoding fills the lower box.
        d.click_control(L.ENCODE_BUTTON)
        wanted = "%61%78%79%7A%E3%81%82"
        seen = listener.wait("the encoded text announced",
                             lambda s: ("insert", 0, wanted) in changes(s, ENCODED_NAME))
        alive("encoding")
        note(f"encode: the lower box announced insert {wanted!r} at 0")

        # Decoding replaces the upper box's text with the decoded form of the lower one.
        d.click_control(L.ENCODED_BOX)
        x.key("ctrl+a")
        x.type("%41%00%FF")
        listener.take()
        d.click_control(L.DECODE_BUTTON)
        seen = listener.wait("the decoded text announced",
                             lambda s: any(k == "insert" for k, _, _ in changes(s, PLAIN_NAME)))
        alive("decoding")
        got = changes(seen, PLAIN_NAME)
        check(("delete", 0, "axyzあ") in got, f"decode did not announce the old text gone: {got}")
        check(("insert", 0, "ANULxFF") in got,
              f"decode did not announce 'A', NUL, xFF (marks by their labels): {got}")
        note(f"decode: the upper box announced {got}")

        # Undo in the upper box puts the typed text back.
        d.click_control(L.PLAIN_BOX)
        listener.take()
        x.key("ctrl+z")
        seen = listener.wait("the undo announced",
                             lambda s: any(k == "insert" for k, _, _ in changes(s, PLAIN_NAME)))
        alive("undo")
        got = changes(seen, PLAIN_NAME)
        check(("insert", 0, "axyzあ") in got, f"undo announced {got}")
        note(f"undo: {got}")

        # What a screen reader then reads of the box.
        text = plain.queryText()
        whole = text.getText(0, -1)
        check(whole == "axyzあ", f"the box reads {whole!r} after the undo")
        check(d.alive_and_shown(), "the window went away")
        note(f"the box reads {whole!r}, caret at {text.caretOffset}; the program is alive")
    finally:
        if d.proc.poll() is None:
            d.proc.terminate()
            d.proc.wait(5)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    program, artifacts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    artifacts = os.path.join(artifacts, "screen-reader")
    os.makedirs(artifacts, exist_ok=True)
    x = XSession()
    try:
        print(f"X server {x.display}", flush=True)
        scenario(x, program, artifacts)
    except Skip as reason:
        print(f"SKIPPED: {reason}", flush=True)
        return SKIP
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        log = os.path.join(artifacts, "quorvel.log")
        if os.path.exists(log):
            with open(log, errors="replace") as f:
                print(f"--- quorvel.log\n{f.read()}", flush=True)
        return 1
    finally:
        x.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
