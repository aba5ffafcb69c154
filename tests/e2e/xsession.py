"""A private X server for one test run and the X command-line tools that drive it.

Every run gets its own Xvfb on a display number the server picks itself (-displayfd), so runs in
parallel share neither input focus nor the clipboard. Children are tied to this process's life:
if the test is killed (a CTest timeout), the server and the program go with it.
"""

import ctypes
import ctypes.util
import functools
import os
import select
import signal
import subprocess
import tempfile
import time

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


@functools.lru_cache(maxsize=None)
def _xlib():
    """The few Xlib calls that tell who owns a selection."""
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XGetSelectionOwner.restype = ctypes.c_ulong
    x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    return x


class Failure(Exception):
    """A check that did not hold, or a wait that ran out."""


def wait_for(what, probe, timeout=10.0, interval=0.01):
    """Calls probe until it returns something true; that value, or Failure after timeout s."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


class XSession:
    def __init__(self, width=1280, height=800):
        self._tmp = tempfile.TemporaryDirectory(prefix="quorvel-x-")
        runtime = os.path.join(self._tmp.name, "runtime")
        os.mkdir(runtime, 0o700)
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                os.close(read_end)
                self.close()
                raise Failure("Xvfb did not report its display number")
            chunk = os.read(read_end, 16)
            if not chunk:
                os.close(read_end)
                self.close()
                raise Failure("Xvfb exited before it was ready")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY", "LC_ALL"):
            self.env.pop(name, None)
        # Window names are UTF-8 and xdotool matches them by regular expression.
        # Qt looks for a session bus (accessibility); the one of whoever runs the tests is none
        # of this run's business, and without one libdbus tries to start a bus of its own.
        no_bus = os.path.join(self._tmp.name, "no-session-bus")
        self.env.update(DISPLAY=self.display, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8",
                        QT_QPA_PLATFORM="xcb", DBUS_SESSION_BUS_ADDRESS=f"unix:path={no_bus}")

    def close(self):
        if self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(5)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        self._tmp.cleanup()

    # Running tools against this server.

    def run(self, *argv, data=None, timeout=10, check=True):
        """Runs an X tool; its standard output as bytes."""
        try:
            done = subprocess.run(argv, input=data, env=self.env, capture_output=True,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(argv)} did not finish in {timeout} s") from None
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(argv)} exited {done.returncode}: "
                          f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout

    def start(self, argv, log_path):
        log = open(log_path, "wb")
        try:
            return subprocess.Popen(argv, env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                    stdin=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        finally:
            log.close()

    # Windows.

    def visible_windows(self, *, pid=None, name=None):
        """Ids of viewable windows of a process, or whose name matches a regular expression."""
        argv = ["xdotool", "search", "--onlyvisible"]
        argv += ["--pid", str(pid)] if pid is not None else ["--name", name]
        # xdotool exits 1 when nothing matches.
        out = self.run(*argv, check=False)
        return [int(w) for w in out.split()]

    def geometry(self, window):
        """(x, y, width, height, map state) of a window, x and y on the screen."""
        fields = {}
        for line in self.run("xwininfo", "-id", str(window)).decode().splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]), fields["Map State"])

    def input_focus(self):
        # On a server without a window manager the focus may be the root or PointerRoot, on
        # which xdotool complains; that is simply "not one of ours".
        out = self.run("xdotool", "getwindowfocus", check=False).split()
        return int(out[0]) if out else None

    # Input.

    def key(self, *keys):
        self.run("xdotool", "key", *keys)

    def type(self, text):
        # For a character that is on no key, xdotool maps it onto a spare key just before pressing
        # it; a client that has not yet read the new map when the key arrives (a busy machine)
        # sees the old one and the character is lost. Such characters go slowly.
        delay = "8" if text.isascii() else "120"
        self.run("xdotool", "type", "--delay", delay, text)

    def click(self, x, y):
        # No --sync: it waits for a motion that never comes when the pointer is already there,
        # and the server replays fake input in order anyway.
        self.run("xdotool", "mousemove", str(round(x)), str(round(y)), "click", "1")

    # Clipboard: xclip keeps the selection in a background process until someone else takes it.

    def clipboard(self, target=None):
        argv = ["xclip", "-o", "-selection", "clipboard"]
        if target:
            argv += ["-t", target]
        return self.run(*argv, check=False, timeout=5)

    def set_clipboard(self, data):
        before = self.clipboard_owner()
        # Its daemon would hold captured output pipes open, so nothing is captured here.
        try:
            subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=data, env=self.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10,
                           check=True)
        except (subprocess.TimeoutExpired, subprocess.CalledProcessError) as error:
            raise Failure(f"xclip -i: {error}") from None
        # xclip's daemon takes the selection after its parent has returned. Until then the
        # clipboard is still the previous owner's, which may be one of the tests' owners that
        # never answers: asked for the text, xclip -o would hang on it. So the wait watches who
        # owns the clipboard, and reads the text only once that is someone new.
        wait_for("xclip to own the clipboard",
                 lambda: self.clipboard_owner() not in (0, before))
        wait_for("xclip to hand out what it was given", lambda: self.clipboard() == data)

    def clipboard_owner(self):
        """The window that owns the clipboard, 0 for none."""
        x = _xlib()
        dpy = x.XOpenDisplay(self.display.encode())
        if not dpy:
            raise Failure(f"cannot open the display {self.display}")
        try:
            return x.XGetSelectionOwner(dpy, x.XInternAtom(dpy, b"CLIPBOARD", 0))
        finally:
            x.XCloseDisplay(dpy)

    # Pictures.

    def snapshot(self, window, path):
        self.run("import", "-window", str(window), path)
        return path

    def snapshot_area(self, x, y, width, height, path):
        self.run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                 path)
        return path

    def image_size(self, path):
        width, height = self.run("identify", "-format", "%w %h", path).split()
        return int(width), int(height)

    def column(self, path, x):
        """The colours of one column of a picture, top to bottom, as hex strings."""
        out = self.run("convert", path, "-crop", f"1x100000+{x}+0", "+repage", "-depth", "8",
                       "txt:-").decode()
        return [line.split()[2] for line in out.splitlines()[1:]]

    def colours(self, path, crop=None):
        """How many distinct colours a picture (or a rectangle of it: x, y, w, h) has."""
        argv = ["convert", path]
        if crop:
            x, y, w, h = (round(v) for v in crop)
            argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        return int(self.run(*argv, "-format", "%k", "info:"))
