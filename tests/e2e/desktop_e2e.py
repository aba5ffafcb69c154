#!/usr/bin/env python3
"""End-to-end tests of how the program fits the desktop around it.

Usage: desktop_e2e.py SCENARIO PROGRAM ARTIFACT_DIR

Scenarios:
  window          the main window's and the About box's X11 properties, without a window manager
  window-openbox  the same under openbox
  menu-key        F10 opens the system menu under openbox, which keeps Alt+Space for its own
  theme           the caption under a light and a dark desktop theme (GTK's Adwaita), screenshots
  scales          the boxes' frames whole at scale factors 1, 1.25, 1.5, 1.75 and 2 (QT_SCALE_FACTOR)
  screenshots     the README's pictures: light and dark, at scale factors 1 and 1.5, under openbox
  accessibility   the window's tree as a screen reader sees it through AT-SPI (run it under
                  dbus-run-session; exits 77, skipped, where AT-SPI cannot start)
  wayland         the program on a headless weston: the window shows, nothing on stderr
  no-display      start-up without a usable display, and without a session bus
"""

import ctypes
import ctypes.util
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dialog_layout as L  # noqa: E402
from quorvel_e2e import ABOUT_NAME, EXIT_DEADLINE, ConverterDriver  # noqa: E402
from xsession import Failure, XSession, wait_for  # noqa: E402

SKIP = 77
APP_ID = "io.github.quorvel.Quorvel"
DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                             f"{APP_ID}.desktop")


class Skip(Exception):
    """The scenario cannot run on this machine; the reason says why."""


def note(message):
    print(f"ok: {message}", flush=True)


def check(condition, message):
    if not condition:
        raise Failure(message)


# X11 properties.

def xprop(x, window, *names):
    """Each property's value as xprop prints it after '=' or ':', or None when not set."""
    out = x.run("xprop", "-id", str(window), *names).decode()
    values = {}
    for line in out.splitlines():
        for name in names:
            if line.startswith(name + "("):
                # "NAME(TYPE) = value", or for a window "NAME(WINDOW): window id # 0x..."
                rest = line[line.index(")") + 1:].lstrip()
                values[name] = rest[1:].strip()
            elif line.startswith(name + ":") and "not found" in line:
                values[name] = None
    return values


def startup_wm_class():
    with open(DESKTOP_ENTRY, encoding="utf-8") as entry:
        for line in entry:
            if line.startswith("StartupWMClass="):
                return line.split("=", 1)[1].strip()
    raise Failure(f"{DESKTOP_ENTRY} has no StartupWMClass")


def start_openbox(x, artifacts):
    log = open(os.path.join(artifacts, "openbox.log"), "wb")
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=x.env, stdout=log,
                          stderr=subprocess.STDOUT)
    log.close()
    wait_for("openbox to manage the screen",
             lambda: b"_NET_SUPPORTING_WM_CHECK(WINDOW)" in x.run("xprop", "-root",
                                                                  "_NET_SUPPORTING_WM_CHECK"))
    return wm


def open_about_by_icon(d):
    """The About box through the caption icon's menu, which works whoever owns Alt+Space."""
    d.x.click(*d.layout.caption_icon())
    d.wait_for_menu()
    d.x.key("a")
    return d.wait_for_about()


def scenario_window(x, program, artifacts, with_wm):
    wm = start_openbox(x, artifacts) if with_wm else None
    d = ConverterDriver(x, program, artifacts)
    try:
        d.wait_until_shown()
        names = ("_NET_WM_WINDOW_TYPE", "WM_TRANSIENT_FOR", "_NET_WM_NAME", "WM_CLASS")
        props = xprop(x, d.window, *names)
        print(f"main window: {props}", flush=True)
        check("_NET_WM_WINDOW_TYPE_NORMAL" in (props.get("_NET_WM_WINDOW_TYPE") or ""),
              f"the main window's type is {props.get('_NET_WM_WINDOW_TYPE')}, not NORMAL")
        check("_NET_WM_WINDOW_TYPE_DIALOG" not in props["_NET_WM_WINDOW_TYPE"],
              "the main window is still typed as a dialog")
        check(props.get("WM_TRANSIENT_FOR", "missing") is None,
              f"the main window is transient for {props.get('WM_TRANSIENT_FOR')}")
        check(props.get("_NET_WM_NAME") == '"Quorvel"',
              f"the main window's name is {props.get('_NET_WM_NAME')}")
        wm_class = [part.strip().strip('"') for part in (props.get("WM_CLASS") or "").split(",")]
        check(len(wm_class) == 2 and wm_class[1] == startup_wm_class(),
              f"WM_CLASS {wm_class} does not match StartupWMClass={startup_wm_class()}")
        note("main window: type NORMAL, no WM_TRANSIENT_FOR, named Quorvel, "
             f"WM_CLASS {wm_class} as the desktop entry says")

        about = open_about_by_icon(d)
        props = xprop(x, about, "_NET_WM_WINDOW_TYPE", "WM_TRANSIENT_FOR", "_NET_WM_NAME")
        print(f"About box: {props}", flush=True)
        check("_NET_WM_WINDOW_TYPE_DIALOG" in (props.get("_NET_WM_WINDOW_TYPE") or ""),
              f"the About box's type is {props.get('_NET_WM_WINDOW_TYPE')}")
        transient = props.get("WM_TRANSIENT_FOR") or ""
        check(transient.endswith(f"0x{d.window:x}"),
              f"the About box is transient for {transient!r}, not the main window 0x{d.window:x}")
        note(f"About box: a dialog transient for the main window ({transient})")
        x.key("Escape")
        d.wait_about_gone(about)
        x.key("alt+F4")
        wait_for("the program to exit", lambda: d.proc.poll() is not None, timeout=EXIT_DEADLINE)
        check(d.proc.returncode == 0, f"the program exited with {d.proc.returncode}")
    finally:
        stop(d.proc)
        if wm:
            stop(wm)


# F10: the way to the system menu that no window manager takes.

def scenario_menu_key(x, program, artifacts):
    wm = start_openbox(x, artifacts)
    d = ConverterDriver(x, program, artifacts)
    try:
        d.wait_until_shown()
        # From inside a box, where the focus mostly is: the box must let F10 by.
        d.click_control(L.ENCODED_BOX)
        x.key("F10")
        d.wait_for_menu()
        x.key("k")
        wait_for("the code page pop-up to open", lambda: len(d.popups()) == 2)
        x.key("s")
        wait_for("the menus to close", lambda: not d.popups())
        d.replace_text(L.ENCODED_BOX, "%82%A0")
        d.click_control(L.DECODE_BUTTON)
        plain = d.copy_out(L.PLAIN_BOX).decode("utf-8")
        check(plain == "あ", f"after F10, K, S %82%A0 decodes to {plain!r}, not Shift_JIS's あ")
        note("under openbox, F10 K S from the lower box chose Shift_JIS: %82%A0 shows あ")

        x.key("F10")
        d.wait_for_menu()
        x.key("a")
        about = d.wait_for_about()
        note(f"F10 A opened the About box 0x{about:x}")
        x.key("Escape")
        d.wait_about_gone(about)
        x.key("alt+F4")
        wait_for("the program to exit", lambda: d.proc.poll() is not None, timeout=EXIT_DEADLINE)
        check(d.proc.returncode == 0, f"the program exited with {d.proc.returncode}")
    finally:
        stop(d.proc)
        stop(wm)


# The caption under the desktop's theme.

def pixels(x, path, crop):
    """The (r, g, b) of every pixel in crop (x, y, w, h) of a picture."""
    cx, cy, w, h = (round(v) for v in crop)
    out = x.run("convert", path, "-crop", f"{w}x{h}+{cx}+{cy}", "+repage", "-depth", "8",
                "txt:-").decode()
    result = []
    for line in out.splitlines()[1:]:
        colour = line.split()[2].lstrip("#")
        result.append(tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4)))
    return result


def farthest(colours, reference):
    return max(max(abs(a - b) for a, b in zip(c, reference)) for c in colours)


def luma(c):
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]


def caption_parts(layout):
    """Rectangles, relative to the window: caption background, text, close box."""
    side = layout.caption - 4
    inner = layout.width - 2 * L.BORDER
    background = (L.CAPTION_GAP_X, L.BORDER + 1, 1, 1)
    text = (L.CAPTION_GAP_X + 3, L.BORDER, 90, layout.caption)
    close = (L.BORDER + inner - side - 2, L.BORDER + (layout.caption - side) // 2, side, side)
    return background, text, close


def relative_luminance(c):
    def linear(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((relative_luminance(a), relative_luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def check_caption(d, window, layout, path, what, with_text=True):
    """The caption's background, and each part's contrast (its strongest pixel) against it."""
    d.x.snapshot(window, path)
    background, text, close = caption_parts(layout)
    bg = pixels(d.x, path, background)[0]
    parts = [("close box", close)] + ([("caption text", text)] if with_text else [])
    ratios = {}
    for name, rect in parts:
        ratio = max(contrast(c, bg) for c in pixels(d.x, path, rect))
        check(ratio >= 4.5, f"{what}: the {name} has a contrast of only {ratio:.1f}:1 against "
                            f"the caption's background {bg}")
        ratios[name] = round(ratio, 1)
    return bg, ratios


def scenario_theme(x, program, artifacts):
    for variant, dark in (("light", False), ("dark", True)):
        x.env.update(QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME="Adwaita:dark" if dark else "Adwaita")
        d = ConverterDriver(x, program, artifacts)
        try:
            d.wait_until_shown()
            main = d.picture(f"theme-{variant}-main.png")
            x.snapshot(d.window, main)
            client = pixels(x, main, d.layout.relative(d.layout.rect(150, 206, 2, 2)))[0]
            check((luma(client) < 100) == dark,
                  f"{variant}: the window's background {client} does not follow the theme")
            # The main window's caption has no text (its template names none), only the close box.
            bg, ratios = check_caption(d, d.window, d.layout, main, f"{variant} main window",
                                       with_text=False)
            # A shade of the window's own colour, as the desktop's title bars are, not a
            # selection colour.
            check(0 < farthest([bg], client) <= 24,
                  f"{variant}: the caption {bg} is no shade of the window's colour {client}")
            note(f"{variant}: window {client}, active caption {bg}, contrast {ratios}: {main}")

            about = open_about_by_icon(d)
            about_layout = d.layout_of(about, L.ABOUT_SIZE)
            picture = d.picture(f"theme-{variant}-about.png")
            bg, ratios = check_caption(d, about, about_layout, picture, f"{variant} About box")
            note(f"{variant}: active About caption {bg}, contrast {ratios}")
            # The main window is inactive under the About box: its close box dimmed, still readable.
            behind = d.picture(f"theme-{variant}-main-inactive.png")
            bg, ratios = check_caption(d, d.window, d.layout, behind,
                                       f"{variant} inactive main window", with_text=False)
            note(f"{variant}: inactive main caption {bg}, contrast {ratios}")
            # The two windows together, as a person sees them.
            ax, ay, aw, ah, _ = x.geometry(about)
            left, top = min(d.layout.x, ax), min(d.layout.y, ay)
            right = max(d.layout.x + d.layout.width, ax + aw)
            bottom = max(d.layout.y + d.layout.height, ay + ah)
            both = d.picture(f"theme-{variant}-both.png")
            x.snapshot_area(left, top, right - left, bottom - top, both)
            note(f"{variant}: both windows: {both}")
            x.key("Escape")
            d.wait_about_gone(about)
        finally:
            stop(d.proc)
            for path in d.pictures:
                print(f"artifact: {path}")


# Scale factors.

def stands_off(c, *others):
    return all(farthest([c], o) >= 24 for o in others)


def first_change(x, path, start, step, background, limit):
    """The first pixel from start on, step by step, whose colour is not background: its colour."""
    px, py = start
    for _ in range(limit):
        px, py = px + step[0], py + step[1]
        c = pixels(x, path, (px, py, 1, 1))[0]
        if farthest([c], background) > 2:
            return (px, py), c
    raise Failure(f"{path}: nothing but the window's colour from {start} on")


def scenario_scales(x, program, artifacts):
    base = (255, 255, 255)  # the boxes' face under Qt's own palette
    for scale in ("1", "1.25", "1.5", "1.75", "2"):
        x.env["QT_SCALE_FACTOR"] = scale
        d = ConverterDriver(x, program, artifacts)
        try:
            def mapped():
                windows = x.visible_windows(pid=d.proc.pid)
                return windows[0] if len(windows) == 1 else None

            window = wait_for("the main window", mapped, timeout=20)
            path = d.picture(f"scale-{scale}.png")
            _, _, width, height, _ = x.geometry(window)

            def painted():
                x.snapshot(window, path)
                return x.colours(path) > 16

            wait_for("the window to be painted", painted)
            f = float(scale)
            margin = round(5 * f)  # inside the window's border, short of the boxes
            window_bg = pixels(x, path, (margin, height // 2, 1, 1))[0]
            # Rows through the middle of each box, columns through the left quarter of both.
            edges = {
                "upper box, left": ((margin, round(height * 0.3)), (1, 0)),
                "upper box, right": ((width - margin, round(height * 0.3)), (-1, 0)),
                "lower box, left": ((margin, round(height * 0.78)), (1, 0)),
                "lower box, right": ((width - margin, round(height * 0.78)), (-1, 0)),
                "lower box, bottom": ((round(width * 0.25), height - margin), (0, -1)),
            }
            for name, (start, step) in edges.items():
                where, colour = first_change(x, path, start, step, window_bg, round(20 * f))
                check(stands_off(colour, window_bg, base),
                      f"scale {scale}: the {name} edge is missing: at {where} {colour}, the "
                      f"window {window_bg}, the box {base} ({path})")
            note(f"scale {scale}: {width}x{height}, the boxes' left, right and bottom edges "
                 f"drawn: {path}")
        finally:
            stop(d.proc)
    x.env.pop("QT_SCALE_FACTOR", None)


# The README's pictures.

# Japanese, ASCII, a zero byte and a byte that is no UTF-8: text and marks side by side.
SHOWN = "こんにちは, Quorvel! ".encode("utf-8") + b"\x00\xe3"


def scenario_screenshots(x, program, artifacts):
    wm = start_openbox(x, artifacts)
    try:
        for variant, theme in (("light", "Adwaita"), ("dark", "Adwaita:dark")):
            for scale in ("1", "1.5"):
                x.env.update(QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME=theme, QT_SCALE_FACTOR=scale)
                d = ConverterDriver(x, program, artifacts)
                try:
                    take_screenshots(d, variant, scale)
                finally:
                    stop(d.proc)
                    for path in d.pictures:
                        if os.path.basename(path).startswith("readme-"):
                            print(f"artifact: {path}")
    finally:
        x.env.pop("QT_SCALE_FACTOR", None)
        stop(wm)


def take_screenshots(d, variant, scale):
    x = d.x

    def mapped():
        windows = x.visible_windows(pid=d.proc.pid)
        return windows[0] if len(windows) == 1 else None

    d.window = wait_for("the main window", mapped, timeout=20)
    wait_for("the main window to take the input focus", lambda: x.input_focus() == d.window)
    # By keys alone, which need no layout at any scale: the focus starts on the encode button,
    # two Tabs reach the upper box; the text goes in, Shift+Tab twice is the encode button again.
    x.set_clipboard(SHOWN)
    x.key("Tab", "Tab", "ctrl+v", "shift+Tab", "shift+Tab", "space")
    # Back in the upper box, the two marks at its end selected.
    x.key("Tab", "Tab", "ctrl+End", "shift+Left", "shift+Left")
    main = d.picture(f"readme-{variant}-{scale}x-main.png")
    _, _, width, height, _ = x.geometry(d.window)

    def painted():
        x.snapshot(d.window, main)
        # Text in both boxes: many colours in the upper and the lower half alike.
        return (x.colours(main, (0, height * 0.1, width, height * 0.3)) > 16 and
                x.colours(main, (0, height * 0.6, width, height * 0.3)) > 16)

    wait_for("both boxes to show their text", painted)
    note(f"{variant} at {scale}x: the window with text and selected marks: {main}")

    x.key("F10")
    d.wait_for_menu()
    x.key("a")
    about = d.wait_for_about()
    ax, ay, aw, ah, _ = x.geometry(about)
    mx, my, mw, mh, _ = x.geometry(d.window)
    left, top = min(mx, ax), min(my, ay)
    both = d.picture(f"readme-{variant}-{scale}x-about.png")

    def about_painted():
        x.snapshot_area(left, top, max(mx + mw, ax + aw) - left, max(my + mh, ay + ah) - top,
                        both)
        return x.colours(both, (ax - left, ay - top, aw, ah)) > 16

    wait_for("the About box to be painted", about_painted)
    note(f"{variant} at {scale}x: the window and the About box: {both}")
    x.key("Escape")
    d.wait_about_gone(about)


# Accessibility through AT-SPI.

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


def scenario_accessibility(x, program, artifacts):
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise Skip("no session bus (run the scenario under dbus-run-session)")
    try:
        import pyatspi
    except ImportError as error:
        # Debian's pyatspi is for Debian's Python, which may not be the one running this.
        system = "/usr/bin/python3"
        if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system):
            x.close()
            os.execv(system, [system] + sys.argv)
        raise Skip(f"pyatspi is not installed ({error})")
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount  # noqa: B018 - reaching the registry starts the accessibility bus
    except Exception as error:  # noqa: BLE001 - whatever the bindings raise
        raise Skip(f"the AT-SPI registry cannot be reached: {error}")

    x.env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    x.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    d = ConverterDriver(x, program, artifacts)
    try:
        d.wait_until_shown()

        def application():
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app and find(app, lambda n: n.name == "Quorvel" and n.getRoleName() in
                                ("frame", "dialog"), 1):
                    return app
            return None

        app = wait_for("the program on the accessibility bus", application, timeout=15)
        window = find(app, lambda n: n.name == "Quorvel" and n.getRoleName() in ("frame", "dialog"))
        note(f"main window: role {window.getRoleName()!r}, name {window.name!r}")
        close = find(window, lambda n: n.name == "閉じる")
        check(close is not None, "no accessible named 閉じる (the close box)")
        check(close.getRoleName() == "push button", f"the close box is a {close.getRoleName()}")
        plain = find(window, lambda n: n.name == "元の文字列")
        encoded = find(window, lambda n: n.name == "%ほげ形式")
        check(plain is not None and encoded is not None,
              "the boxes are not named 元の文字列 and %ほげ形式")
        note(f"close box: push button 閉じる; boxes: {plain.getRoleName()} 元の文字列, "
             f"{encoded.getRoleName()} %ほげ形式")

        # The caption icon: the way to the system menu for whoever cannot point at it.
        icon = find(window, lambda n: n.name == "ウィンドウ メニュー")
        check(icon is not None, "no accessible named ウィンドウ メニュー (the caption icon)")
        check(icon.getRoleName() == "push button", f"the caption icon is a {icon.getRoleName()}")
        actions = icon.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        check("Press" in names, f"the caption icon's actions are {names}, without Press")
        actions.doAction(names.index("Press"))
        d.wait_for_menu()
        x.key("Escape")
        wait_for("the system menu to close", lambda: not d.popups())
        note(f"caption icon: push button ウィンドウ メニュー, its Press ({names}) opened the menu")

        x.key("alt+space")
        d.wait_for_menu()
        x.key("a")
        about = d.wait_for_about()
        dialog = wait_for("the About box on the accessibility bus", lambda: find(
            app, lambda n: n.name == ABOUT_NAME and n.getRoleName() == "dialog"))
        icon = find(dialog, lambda n: n.getRoleName() in ("label", "icon", "image") and
                    n.name == "Quorvel")
        check(icon is not None, "the About box's icon has no name")
        note(f"About box: dialog {dialog.name!r}, its icon a {icon.getRoleName()} named Quorvel")
        x.key("Escape")
        d.wait_about_gone(about)
    finally:
        stop(d.proc)


# Wayland.

def scenario_wayland(x, program, artifacts):
    x.close()  # no X server in this scenario
    for tool in ("weston",):
        if subprocess.run(["sh", "-c", f"command -v {tool}"], capture_output=True).returncode:
            raise Skip(f"{tool} is not installed")
    runtime = tempfile.mkdtemp(prefix="quorvel-wl-")
    os.chmod(runtime, 0o700)
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8")
    log = open(os.path.join(artifacts, "weston.log"), "wb")
    compositor = subprocess.Popen(
        ["weston", "--backend=headless-backend.so", "--socket=quorvel-test", "--width=1024",
         "--height=768", "--idle-time=0"], env=env, stdout=log, stderr=subprocess.STDOUT)
    log.close()
    app = None
    try:
        wait_for("weston's socket", lambda: os.path.exists(os.path.join(runtime, "quorvel-test")))
        env.update(WAYLAND_DISPLAY="quorvel-test", QT_QPA_PLATFORM="wayland",
                   WAYLAND_DEBUG="client", DBUS_SESSION_BUS_ADDRESS="unix:path=" +
                   os.path.join(runtime, "no-bus"))
        err_path = os.path.join(artifacts, "wayland-stderr.log")
        with open(err_path, "wb") as err:
            app = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=err,
                                   stdin=subprocess.DEVNULL)

        def protocol():
            with open(err_path, encoding="utf-8", errors="replace") as err:
                return err.read()

        # WAYLAND_DEBUG traces the client's requests on stderr: the window is up once a buffer
        # has been attached and committed after the compositor's first configure.
        def shown():
            if app.poll() is not None:
                raise Failure(f"the program exited with {app.returncode}:\n{protocol()}")
            text = protocol()
            configured = text.find("ack_configure(")
            return configured >= 0 and ".attach(wl_buffer" in text[configured:]

        wait_for("the window on weston", shown, timeout=20)
        time.sleep(0.5)  # anything the toolkit had to say about the window comes now
        text = protocol()
        check('set_title("Quorvel")' in text, "the window's Wayland title is not Quorvel")
        check(f'set_app_id("{APP_ID}")' in text, f"the window's app id is not {APP_ID}")
        other = [line for line in text.splitlines() if line and not line.startswith("[")]
        check(not other, "the program wrote to stderr on Wayland:\n" + "\n".join(other))
        note(f"the window showed on weston, title Quorvel, app id {APP_ID}, stderr quiet")
    finally:
        if app:
            stop(app)
        stop(compositor)


# No display, no bus.

class XlibSelections:
    def __init__(self, display):
        self.lib = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XGetSelectionOwner.restype = ctypes.c_ulong
        self.lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.lib.XOpenDisplay(display.encode())
        if not self.display:
            raise Failure(f"cannot open {display}")

    def owner(self, name):
        atom = self.lib.XInternAtom(self.display, name.encode(), 0)
        return self.lib.XGetSelectionOwner(self.display, atom)

    def close(self):
        self.lib.XCloseDisplay(self.display)


def machine_id():
    for path in ("/etc/machine-id", "/var/lib/dbus/machine-id"):
        try:
            with open(path, encoding="ascii") as f:
                return f.read().strip()
        except OSError:
            pass
    return None


def scenario_no_display(x, program, artifacts):
    env = {k: v for k, v in x.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    unused = ":" + str(int(x.display[1:]) + 500)
    cases = [
        ("a display nobody serves", dict(env, DISPLAY=unused, QT_QPA_PLATFORM="xcb"), unused),
        ("no DISPLAY at all", dict(env, QT_QPA_PLATFORM="xcb"), "DISPLAY"),
        ("no X platform chosen, display gone", {k: v for k, v in dict(env, DISPLAY=unused).items()
                                               if k != "QT_QPA_PLATFORM"}, unused),
        ("a Wayland display nobody serves", dict(env, QT_QPA_PLATFORM="wayland",
                                                 WAYLAND_DISPLAY="quorvel-none"), "quorvel-none"),
    ]
    for name, case_env, named in cases:
        done = subprocess.run([program], env=case_env, capture_output=True, timeout=20)
        err = done.stderr.decode(errors="replace")
        check(done.returncode == 1, f"{name}: status {done.returncode}, not 1:\n{err}")
        check("no display could be opened" in err and named in err,
              f"{name}: stderr does not say which display could not be opened:\n{err}")
        note(f"{name}: status 1, {err.strip()!r}")

    # Without a session bus address libdbus would autolaunch a bus through dbus-launch, which
    # claims an X selection on the display; nothing may start one.
    env = dict(x.env)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    x.env = env
    started = time.monotonic()
    d = ConverterDriver(x, program, artifacts)
    try:
        d.wait_until_shown()
        note(f"without a session bus the window showed after {time.monotonic() - started:.2f} s "
             "(a figure, not a limit: tests/e2e/startup_time.sh measures)")
        mid = machine_id()
        if mid:
            selections = XlibSelections(x.display)
            try:
                for user in {os.environ.get("USER", ""), os.environ.get("LOGNAME", ""),
                             __import__("pwd").getpwuid(os.getuid()).pw_name}:
                    name = f"_DBUS_SESSION_BUS_SELECTION_{user}_{mid}"
                    check(not selections.owner(name), f"a session bus was autolaunched ({name})")
            finally:
                selections.close()
            note("no session bus was autolaunched")
        x.key("alt+F4")
        wait_for("the program to exit", lambda: d.proc.poll() is not None, timeout=EXIT_DEADLINE)
        check(d.proc.returncode == 0, f"the program exited with {d.proc.returncode}")
    finally:
        stop(d.proc)


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


SCENARIOS = {
    "window": lambda x, p, a: scenario_window(x, p, a, with_wm=False),
    "window-openbox": lambda x, p, a: scenario_window(x, p, a, with_wm=True),
    "menu-key": scenario_menu_key,
    "theme": scenario_theme,
    "scales": scenario_scales,
    "screenshots": scenario_screenshots,
    "accessibility": scenario_accessibility,
    "wayland": scenario_wayland,
    "no-display": scenario_no_display,
}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in SCENARIOS:
        sys.exit(__doc__.strip().splitlines()[2])
    scenario = SCENARIOS[sys.argv[1]]
    program, artifacts = os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    artifacts = os.path.join(artifacts, sys.argv[1])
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
        for name in sorted(os.listdir(artifacts)):
            if name.endswith(".log"):
                with open(os.path.join(artifacts, name), errors="replace") as log:
                    print(f"--- {name}\n{log.read()}", flush=True)
        return 1
    finally:
        x.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
