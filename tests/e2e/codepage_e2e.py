#!/usr/bin/env python3
"""End-to-end test: the boxes' code page follows the locale the program starts in.

Usage: codepage_e2e.py PROGRAM ARTIFACT_DIR

Makes ja_JP.EUC-JP and ja_JP.SJIS with localedef in a folder of its own (LOCPATH, so no root is
needed), then starts the real program under each of them and under C.UTF-8 and C, in its own Xvfb.
In each it decodes the locale's form of "あい" typed into the lower box and reads the upper box
out through the clipboard, then types "あい" into the upper box and encodes it. Under ja_JP.SJIS
and ja_JP.UTF-8, where 自動判定 starts on, a form in another code page is told from its bytes; under C.UTF-8, where it starts
off, it is turned on from the keyboard and the forms of こんにちは in each code page are told. A locale that
cannot be made is skipped with the reason; with none of the Japanese ones the test is skipped
(exit status 77).
"""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dialog_layout as L  # noqa: E402
from quorvel_e2e import EXIT_DEADLINE, ConverterDriver  # noqa: E402
from xsession import Failure, XSession, wait_for  # noqa: E402

SKIPPED = 77
TEXT = "あい"


def percent_hex(data):
    return "".join(f"%{byte:02X}" for byte in data)


# (locale, charmap for localedef or None for a locale every glibc has, Python's codec for it)
RUNS = [
    ("ja_JP.EUC-JP", "EUC-JP", "euc_jp"),
    ("ja_JP.SJIS", "SHIFT_JIS", "cp932"),
    ("ja_JP.UTF-8", "UTF-8", "utf-8"),  # Japanese in UTF-8: 自動判定 on, starting in UTF-8
    ("C.UTF-8", None, "utf-8"),
    ("C", None, "utf-8"),  # a code set that is none of the three: UTF-8
]


def make_locale(folder, name, charmap):
    """The locale made in folder, or the reason it could not be made."""
    # Shift_JIS is not ASCII-compatible at 0x5C and 0x7E, which localedef warns about; -c makes
    # the locale all the same.
    done = subprocess.run(["localedef", "-c", "-i", "ja_JP", "-f", charmap,
                           os.path.join(folder, name)], capture_output=True)
    env = dict(os.environ, LOCPATH=folder, LC_ALL=name)
    check = subprocess.run(["locale", "charmap"], env=env, capture_output=True, text=True)
    if check.stdout.strip().upper().replace("-", "_") != charmap.replace("-", "_"):
        return (f"localedef -i ja_JP -f {charmap} gave nothing usable "
                f"({done.stderr.decode(errors='replace').strip() or check.stdout.strip()})")
    return None


def run_one(x, program, artifacts, locale, locpath, codec):
    log_dir = os.path.join(artifacts, locale)
    os.makedirs(log_dir, exist_ok=True)
    # Only the program runs in the locale: xdotool and xclip keep the session's UTF-8, so what
    # they type and read is the same text in every run.
    session_env = x.env
    x.env = dict(session_env, LC_ALL=locale)
    if locpath:
        # Where LOCPATH is set glibc looks nowhere else, so it is set for made locales only.
        x.env["LOCPATH"] = locpath
    try:
        d = ConverterDriver(x, program, log_dir)
    finally:
        x.env = session_env
    try:
        d.wait_until_shown()
        form = percent_hex(TEXT.encode(codec))
        d.replace_text(L.ENCODED_BOX, form)
        d.click_control(L.DECODE_BUTTON)
        plain = d.copy_out(L.PLAIN_BOX).decode("utf-8")
        d.check(plain == TEXT, f"{locale}: {form} decoded shows {plain!r}, not {TEXT!r}")

        d.replace_text(L.PLAIN_BOX, TEXT)
        d.click_control(L.ENCODE_BUTTON)
        encoded = d.copy_out(L.ENCODED_BOX).decode("ascii")
        d.check(encoded == form, f"{locale}: typed {TEXT!r} encoded to {encoded}, not {form}")
        d.note(f"{locale}: {form} decodes to {TEXT!r} and {TEXT!r} typed encodes to it")

        if locale == "ja_JP.SJIS":
            # 自動判定 is on from the start in a Japanese locale: an EUC-JP form is told.
            expect_decoded(d, KONNICHIWA["EUC-JP"], "こんにちは", "EUC-JP", "ja_JP.SJIS, at start")
        if locale == "ja_JP.UTF-8":
            expect_decoded(d, KONNICHIWA["Shift_JIS"], "こんにちは", "Shift_JIS",
                           "ja_JP.UTF-8, at start")
        if locale == "C.UTF-8":
            detect_by_keyboard(d)
            choose_shift_jis_by_keyboard(d)

        x.key("alt+F4")
        wait_for("the program to exit", lambda: d.proc.poll() is not None, timeout=EXIT_DEADLINE)
        d.check(d.proc.returncode == 0, f"{locale}: exit status {d.proc.returncode}")
    except Failure:
        if d.proc.poll() is None:
            d.proc.kill()
        d.proc.wait()
        with open(d.log_path, errors="replace") as log:
            print(f"program output ({locale}):\n" + log.read(), flush=True)
        raise


# こんにちは in each code page, and あ, which a box's code page in force writes when it is typed.
KONNICHIWA = {
    "Shift_JIS": "%82%B1%82%F1%82%C9%82%BF%82%CD",
    "EUC-JP": "%A4%B3%A4%F3%A4%CB%A4%C1%A4%CF",
    "UTF-8": "%E3%81%93%E3%82%93%E3%81%AB%E3%81%A1%E3%81%AF",
}
TYPED_A = {"Shift_JIS": "%82%A0", "EUC-JP": "%A4%A2", "UTF-8": "%E3%81%82"}


def choose_in_code_page_menu(d, key):
    """Alt+Space, K opens the code page pop-up; key chooses one of its entries."""
    x = d.x
    x.key("alt+space")
    d.wait_for_menu()
    x.key("k")
    wait_for("the code page pop-up to open", lambda: len(d.popups()) == 2)
    x.key(key)
    wait_for("the menus to close", lambda: not d.popups())


def expect_decoded(d, form, shown, page, context):
    """Decodes form with Escape, the decode key: the upper box shows `shown`; the form encodes
    back to itself, and あ typed then encodes in `page`, the code page in force."""
    x = d.x
    d.replace_text(L.ENCODED_BOX, form)
    x.key("Escape")
    plain = d.copy_out(L.PLAIN_BOX).decode("utf-8")
    d.check(plain == shown, f"{context}: {form} decoded shows {plain!r}, not {shown!r}")
    d.replace_text(L.ENCODED_BOX, "")
    d.click_control(L.ENCODE_BUTTON)
    encoded = d.copy_out(L.ENCODED_BOX).decode("ascii")
    d.check(encoded == form, f"{context}: {shown!r} encoded back to {encoded}, not {form}")
    d.replace_text(L.PLAIN_BOX, "あ")
    d.click_control(L.ENCODE_BUTTON)
    encoded = d.copy_out(L.ENCODED_BOX).decode("ascii")
    d.check(encoded == TYPED_A[page],
            f"{context}: あ typed after {form} encoded to {encoded}: not {page}")
    d.note(f"{context}: {form} shows {shown!r}, encodes back to itself; あ typed is {page}")


def detect_by_keyboard(d):
    """自動判定 chosen with Alt+Space, K, A: each decoded form chooses the code page it is in;
    Shift_JIS chosen by hand then turns it off and keeps Shift_JIS."""
    # Off at the start outside a Japanese locale: in UTF-8 the Shift_JIS form's bytes are marks,
    # one for each byte that starts no character, but for C9 82 (U+0242).
    expect_decoded(d, KONNICHIWA["Shift_JIS"], "\ufffd" * 5 + "\u0242" + "\ufffd" * 3, "UTF-8",
                   "before 自動判定")
    choose_in_code_page_menu(d, "a")
    for page in ("Shift_JIS", "EUC-JP", "UTF-8", "Shift_JIS"):
        expect_decoded(d, KONNICHIWA[page], "こんにちは", page, f"自動判定, {page} form")
    x = d.x
    x.key("alt+space")
    d.wait_for_menu()
    x.key("k")
    wait_for("the code page pop-up to open", lambda: len(d.popups()) == 2)
    picture = d.picture("system-menu-auto-detect.png")
    x.snapshot_area(0, 0, 1280, 800, picture)
    x.key("s")  # Shift_JIS, the code page in force, by hand: 自動判定 goes off
    wait_for("the menus to close", lambda: not d.popups())
    # The UTF-8 form now stays in Shift_JIS, where its bytes read as other characters.
    in_shift_jis = bytes.fromhex(KONNICHIWA["UTF-8"].replace("%", "")).decode("cp932")
    expect_decoded(d, KONNICHIWA["UTF-8"], in_shift_jis, "Shift_JIS", "自動判定 off")
    d.note(f"Alt+Space, K, A turned 自動判定 on and K, S off again; {picture}")


def choose_shift_jis_by_keyboard(d):
    """Alt+Space, K opens the code page pop-up, S chooses Shift_JIS; both boxes then show it."""
    x = d.x
    x.key("alt+space")
    d.wait_for_menu()
    x.key("k")
    wait_for("the code page pop-up to open", lambda: len(d.popups()) == 2)
    picture = d.picture("system-menu-code-page.png")
    x.snapshot_area(0, 0, 1280, 800, picture)
    x.key("s")
    wait_for("the menus to close", lambda: not d.popups())
    d.replace_text(L.ENCODED_BOX, "%82%A0")
    d.click_control(L.DECODE_BUTTON)
    plain = d.copy_out(L.PLAIN_BOX).decode("utf-8")
    d.check(plain == "あ", f"%82%A0 under Shift_JIS shows {plain!r}")
    d.replace_text(L.PLAIN_BOX, "ｱ")
    d.click_control(L.ENCODE_BUTTON)
    encoded = d.copy_out(L.ENCODED_BOX).decode("ascii")
    d.check(encoded == "%B1", f"ｱ typed under Shift_JIS encoded to {encoded}")
    d.note(f"Alt+Space, K, S chose Shift_JIS: %82%A0 shows 'あ', ｱ encodes to %B1; {picture}")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    program, artifacts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(artifacts, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="quorvel-locales-") as locpath:
        runs = []
        for locale, charmap, codec in RUNS:
            reason = make_locale(locpath, locale, charmap) if charmap else None
            if reason:
                print(f"skipped {locale}: {reason}", flush=True)
            else:
                runs.append((locale, codec, locpath if charmap else None))
        if not any(path for _, _, path in runs):
            print("skipped: no Japanese locale could be made", flush=True)
            return SKIPPED
        x = XSession()
        try:
            print(f"X server {x.display}", flush=True)
            for locale, codec, path in runs:
                run_one(x, program, artifacts, locale, path, codec)
        except Failure as failure:
            print(f"FAILED: {failure}", flush=True)
            return 1
        finally:
            x.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
