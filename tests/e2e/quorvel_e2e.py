#!/usr/bin/env python3
"""End-to-end test: the built program in its own X server, driven by real key presses and clicks.

Usage: quorvel_e2e.py PROGRAM ARTIFACT_DIR

The boxes are read back the way a person would copy them out: click, Ctrl+A, Ctrl+C, then the
X clipboard. Screenshots of the main window, its open system menu and the About box are left in
ARTIFACT_DIR. Every wait is a bounded poll on something the X server can tell us.
"""

import os
import sys

# The helpers are imported from the source tree, which a test run must not write into.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dialog_layout as L  # noqa: E402
from xsession import Failure, XSession, wait_for  # noqa: E402

ABOUT_NAME = "ﾊﾞｰｼﾞｮﾝ情報 Quorvel"
PRIVATE_TARGET = "application/x-quorvel-bytes"
# A screenshot with fewer colours than this shows no text: a blank or half-painted window.
MIN_COLOURS = 16
SENTINEL = b"\x01clipboard not yet copied\x01"
# How long an exit may take before the test gives up on it: a program built with the sanitizers
# checks its whole heap for leaks on the way out, which on a loaded machine takes seconds.
EXIT_DEADLINE = 20


def percent_hex(text):
    return "".join(f"%{byte:02X}" for byte in text.encode("utf-8"))


class ConverterDriver:
    def __init__(self, x, program, artifacts):
        self.x = x
        self.artifacts = artifacts
        self.log_path = os.path.join(artifacts, "quorvel.log")
        self.proc = x.start([program], self.log_path)
        self.window = None
        self.pictures = []

    def check(self, condition, message):
        if not condition:
            raise Failure(message)

    def note(self, message):
        print(f"ok: {message}", flush=True)

    # The main window.

    def wait_until_shown(self):
        def mapped():
            if self.proc.poll() is not None:
                raise Failure(f"the program exited with status {self.proc.returncode} at start")
            windows = self.x.visible_windows(pid=self.proc.pid)
            return windows[0] if len(windows) == 1 else None

        self.window = wait_for("the main window to be mapped", mapped, timeout=20)
        # The program activates its window itself; keys typed before that would be lost.
        wait_for("the main window to take the input focus",
                 lambda: self.x.input_focus() == self.window)
        self.layout = self.layout_of(self.window, L.CONVERTER_SIZE)

    def layout_of(self, window, size):
        """A window's DialogLayout, its caption measured on the screen once it is painted."""
        path = self.picture(f"caption-{window:x}.png")
        return L.measure(self.x, window, size, path, wait_for)

    def alive_and_shown(self):
        return (self.proc.poll() is None and
                self.x.visible_windows(pid=self.proc.pid) == [self.window])

    def click_control(self, control):
        self.x.click(*self.layout.centre(*control))

    def copy_out(self, box):
        """A box's whole text as the clipboard carries it (bytes)."""
        self.x.set_clipboard(SENTINEL)
        self.click_control(box)
        self.x.key("ctrl+a", "ctrl+c")
        wait_for("the box's text on the clipboard", lambda: self.x.clipboard() != SENTINEL)
        return self.x.clipboard()

    def boxes(self):
        return (self.copy_out(L.PLAIN_BOX).decode("utf-8"),
                self.copy_out(L.ENCODED_BOX).decode("utf-8"))

    def replace_text(self, box, text):
        self.click_control(box)
        self.x.key("ctrl+a")
        self.x.type(text)

    # Pictures.

    def picture(self, name):
        path = os.path.join(self.artifacts, name)
        self.pictures.append(path)
        return path

    def wait_for_pixels(self, what, rect, wanted, name):
        """Screenshots the main window until `rect`'s colour count satisfies `wanted`."""
        path = self.picture(name)

        def taken():
            self.x.snapshot(self.window, path)
            return wanted(self.x.colours(path, self.layout.relative(rect)))

        wait_for(f"{what} on the screen", taken)
        return path

    def check_picture_of(self, window, path):
        _, _, width, height, _ = self.x.geometry(window)
        self.check(self.x.image_size(path) == (width, height),
                   f"{path} is {self.x.image_size(path)}, the window {width}x{height}")
        colours = self.x.colours(path)
        self.check(colours > MIN_COLOURS, f"{path} has only {colours} colours")

    # The system menu and the About box.

    def popups(self):
        return [w for w in self.x.visible_windows(pid=self.proc.pid) if w != self.window]

    def wait_for_menu(self):
        menus = wait_for("the system menu to open", self.popups)
        self.check(len(menus) == 1, f"expected one popup, found {len(menus)}")
        return menus[0]

    def wait_for_about(self):
        found = wait_for("the About box", lambda: self.x.visible_windows(name=ABOUT_NAME))
        self.check(len(found) == 1, f"expected one About box, found {len(found)}")
        self.check(self.popups() == found, "the system menu stayed open under the About box")
        return found[0]

    def wait_about_gone(self, about):
        wait_for("the About box to close",
                 lambda: about not in self.x.visible_windows(name=ABOUT_NAME))
        self.check(self.alive_and_shown(), "the main window went away with the About box")
        # The owner takes the keyboard back when the About box ends, with or without a window
        # manager, so that typing goes on where it left off.
        wait_for("the main window to be active again",
                 lambda: self.x.input_focus() == self.window)


def scenario(d):
    x = d.x
    d.wait_until_shown()
    d.note(f"main window 0x{d.window:x} mapped at {d.x.geometry(d.window)[:4]} and focused")

    # The focus starts on the encode button, so Tab lands in the encoded box; two more Tabs
    # pass the plain box and reach the decode button, which Space presses.
    x.key("Tab")
    x.type("%e3%81%82")
    x.key("Tab", "Tab", "space")
    plain, encoded = d.boxes()
    d.check((plain, encoded) == ("あ", "%E3%81%82"),
            f"decode by keyboard gave {(plain, encoded)!r}")
    d.note("typed %e3%81%82, Tab to the decode button: upper 'あ', lower '%E3%81%82'")

    # Encode by mouse. The encoded box is emptied first and seen empty on the screen, so the
    # screenshot below can wait for the new text to appear without a copy that would select it.
    d.replace_text(L.PLAIN_BOX, "abc")
    d.click_control(L.ENCODED_BOX)
    x.key("ctrl+a", "BackSpace")
    first_line = d.layout.rect(20, 116, 30, 8)  # inside "%61%62%63", clear of the caret
    d.wait_for_pixels("the encoded box to be empty", first_line, lambda n: n == 1,
                      "main-cleared.png")
    d.click_control(L.ENCODE_BUTTON)
    main_picture = d.wait_for_pixels("the encoded text", first_line, lambda n: n >= 3,
                                     "main-encoded.png")
    d.check_picture_of(d.window, main_picture)
    d.note(f"screenshot {main_picture} matches the window's size and is painted")
    d.check(d.copy_out(L.ENCODED_BOX) == b"%61%62%63", "'abc' did not encode to %61%62%63")
    targets = x.clipboard("TARGETS").decode().split()
    d.check(PRIVATE_TARGET in targets, f"copy offers {targets}, not {PRIVATE_TARGET}")
    d.check(x.clipboard(PRIVATE_TARGET) == b"%61%62%63", "the private copy differs")
    d.note("typed abc, clicked encode: lower '%61%62%63', copied as text and as bytes")

    # Escape decodes, from inside a box too, and never closes the window.
    d.replace_text(L.ENCODED_BOX, "%41%42")
    x.key("Escape")
    d.check(d.alive_and_shown(), "Escape closed the window")
    d.check(d.boxes() == ("AB", "%41%42"), "Escape did not decode %41%42")
    d.note("Escape decodes %41%42 to 'AB' and the window stays open")

    # Return in a box starts a new line; on the encode button it encodes.
    d.replace_text(L.PLAIN_BOX, "x")
    x.key("Return")
    x.type("y")
    x.key("Tab", "Tab", "Return")  # plain box -> decode button -> encode button
    d.check(d.alive_and_shown(), "Return closed the window")
    d.check(d.copy_out(L.ENCODED_BOX) == b"%78%0A%79", "Return did not encode 'x\\ny'")
    d.note("Return in the box adds a line; Return on the encode button encodes it to %78%0A%79")

    # Text from another program goes in byte for byte: a leading U+FEFF, bytes that are not
    # UTF-8, CR LF and a trailing zero byte all survive the paste.
    raw = b"\xef\xbb\xbfA\xff\xe3\x81B\r\nC\x00"
    x.set_clipboard(raw)
    d.click_control(L.PLAIN_BOX)
    x.key("ctrl+a", "ctrl+v")
    d.click_control(L.ENCODE_BUTTON)
    wanted = "".join(f"%{b:02X}" for b in raw).encode()
    got = d.copy_out(L.ENCODED_BOX)
    d.check(got == wanted, f"pasted bytes encoded to {got!r}, not {wanted!r}")
    d.note("bytes pasted from another program (BOM, xFF, a cut sequence, CR LF, NUL) kept")

    # Japanese text arrives through the clipboard.
    japanese = "日本語テキスト"
    x.set_clipboard(japanese.encode("utf-8"))
    d.click_control(L.PLAIN_BOX)
    x.key("ctrl+a", "ctrl+v")
    d.click_control(L.ENCODE_BUTTON)
    plain, encoded = d.boxes()
    d.check(plain == japanese, f"pasted text reads back as {plain!r}")
    d.check(encoded == percent_hex(japanese), f"'{japanese}' encoded to {encoded!r}")
    d.check(x.clipboard(PRIVATE_TARGET) == percent_hex(japanese).encode(), "bytes copy differs")
    d.note(f"pasted '{japanese}', encoded: {encoded[:18]}...")
    before = (plain, encoded)

    # About through Alt+Space and its access key, closed with Escape.
    x.key("alt+space")
    d.wait_for_menu()
    x.key("a")
    about = d.wait_for_about()
    about_picture = d.picture("about-box.png")

    def about_painted():
        x.snapshot(about, about_picture)
        return x.colours(about_picture) > MIN_COLOURS

    wait_for("the About box to be painted", about_painted)
    d.check_picture_of(about, about_picture)
    d.note(f"Alt+Space, a: About box 0x{about:x}, screenshot {about_picture}")
    x.key("Escape")
    d.wait_about_gone(about)
    d.check(d.boxes() == before, "the boxes changed while the About box was open")
    d.note("Escape closed the About box; both boxes unchanged")

    # The system menu from a click on the caption icon, About closed by its OK button. Encoding
    # once more first leaves the boxes as after a plain conversion, nothing selected.
    d.click_control(L.ENCODE_BUTTON)
    x.click(*d.layout.caption_icon())
    menu = d.wait_for_menu()
    mx, my, mw, mh, _ = x.geometry(menu)
    left, top = min(d.layout.x, mx), min(d.layout.y, my)
    right = max(d.layout.x + d.layout.width, mx + mw)
    bottom = max(d.layout.y + d.layout.height, my + mh)
    menu_picture = d.picture("system-menu.png")

    def menu_painted():
        x.snapshot_area(left, top, right - left, bottom - top, menu_picture)
        return x.colours(menu_picture, (mx - left, my - top, mw, mh)) > MIN_COLOURS

    wait_for("the system menu to be painted", menu_painted)
    d.note(f"caption icon click opened the menu 0x{menu:x}, screenshot {menu_picture}")
    x.key("a")
    about = d.wait_for_about()
    about_layout = d.layout_of(about, L.ABOUT_SIZE)
    x.click(*about_layout.centre(*L.ABOUT_OK))
    d.wait_about_gone(about)
    d.check(d.boxes() == before, "the boxes changed while the About box was open")
    d.note("About again with 'a', closed by its OK button; both boxes unchanged")

    # Alt+F4 ends the program at once, and cleanly.
    x.key("alt+F4")
    wait_for("the program to exit after Alt+F4", lambda: d.proc.poll() is not None, timeout=EXIT_DEADLINE)
    d.check(d.proc.returncode == 0, f"the program exited with status {d.proc.returncode}")
    d.check(not x.visible_windows(pid=d.proc.pid), "windows left after exit")
    d.note("Alt+F4: the program exited with status 0")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    program, artifacts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(artifacts, exist_ok=True)
    x = XSession()
    driver = None
    try:
        print(f"X server {x.display}", flush=True)
        driver = ConverterDriver(x, program, artifacts)
        scenario(driver)
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        if driver:
            try:
                x.snapshot_area(0, 0, 1280, 800, driver.picture("failure-screen.png"))
            except Failure:
                pass
            if driver.proc.poll() is None:
                driver.proc.kill()
            driver.proc.wait()
            with open(driver.log_path, errors="replace") as log:
                print("program output:\n" + log.read(), flush=True)
        return 1
    finally:
        if driver and driver.proc.poll() is None:
            driver.proc.kill()
            driver.proc.wait()
        if driver:
            for path in driver.pictures:
                print(f"artifact: {path}")
        x.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
