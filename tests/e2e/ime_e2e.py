#!/usr/bin/env python3
"""End-to-end test of Japanese input: fcitx5 with mozc, romaji typed as real keys.

Usage: ime_e2e.py PROGRAM ARTIFACT_DIR

The program, fcitx5 and its session bus run as an ordinary user (mozc refuses to run as root):
as the user running the test when that is not root, else as the user quorvel-test, created with
useradd when missing. Keys are typed on the test's own Xvfb; the upper box is read back through
the clipboard, as quorvel_e2e.py does. Cases: "aiueo" then Return commits the kana as they are;
"nihon", Space (convert) and Return commits the first candidate.

Exits 77 (CTest's SKIP_RETURN_CODE) naming what is missing when the machine cannot run it:
fcitx5, its mozc engine or its Qt 6 module not installed (scripts/deps.sh installs them for the
suite: `apt-get install fcitx5 fcitx5-mozc fcitx5-frontend-qt6 dbus-daemon`), no way to become an
ordinary user, or the program not readable by that user.
"""

import os
import pwd
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dialog_layout as L  # noqa: E402
from xsession import Failure, XSession, wait_for  # noqa: E402

SKIP = 77
TEST_USER = "quorvel-test"
SENTINEL = b"\x01clipboard not yet copied\x01"
QT_PLUGIN = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforminputcontexts/" \
            "libfcitx5platforminputcontextplugin.so"

# mozc on, in a group of its own, active as soon as a text field has the focus.
PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
"""
CONFIG = """[Behavior]
ActiveByDefault=True
ShareInputState=All
"""

CASES = [
    # (name, keys typed in the upper box, the box's bytes afterwards)
    ("kana committed by Return", ["a", "i", "u", "e", "o", "Return"], "あいうえお"),
    ("nihon converted by Space", ["n", "i", "h", "o", "n", "space", "Return"], "日本"),
]


def skip(why):
    print(f"SKIP: {why}", flush=True)
    sys.exit(SKIP)


def missing_tools():
    wanted = ["fcitx5", "dbus-run-session", "dbus-send", "Xvfb", "xdotool", "xclip"]
    missing = [tool for tool in wanted if not shutil.which(tool)]
    if not os.path.exists("/usr/share/fcitx5/addon/mozc.conf"):
        missing.append("fcitx5-mozc")
    if not os.path.exists(QT_PLUGIN):
        missing.append("fcitx5-frontend-qt6")
    return missing


def ordinary_user():
    """(name, uid, gid) of the user the input method runs as."""
    if os.getuid() != 0:
        entry = pwd.getpwuid(os.getuid())
        return entry.pw_name, entry.pw_uid, entry.pw_gid
    try:
        entry = pwd.getpwnam(TEST_USER)
    except KeyError:
        if not shutil.which("useradd"):
            skip("running as root and no useradd to create an ordinary user")
        made = subprocess.run(["useradd", "-M", "-s", "/bin/sh", TEST_USER],
                              capture_output=True)
        try:
            # Another run of the test (a second suite on the machine) may have made it first.
            entry = pwd.getpwnam(TEST_USER)
        except KeyError:
            skip(f"useradd {TEST_USER} failed: {made.stderr.decode().strip()}")
    if not shutil.which("setpriv"):
        skip("running as root and no setpriv to run as an ordinary user")
    return entry.pw_name, entry.pw_uid, entry.pw_gid


def reachable_copy(path, uid, gid, folder):
    """path itself when the user can read it there, else a copy of it in folder (the user's)."""
    if subprocess.run(as_user(uid, gid, ["test", "-r", path])).returncode == 0:
        return path
    copy = os.path.join(folder, os.path.basename(path))
    shutil.copy2(path, copy)
    os.chmod(copy, 0o755)
    return copy


def sanitizer_options(env, uid, gid, folder):
    """The sanitizers' suppression files, where the user cannot read them, copied to folder."""
    for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in env:
            options = []
            for option in env[name].split(":"):
                key, _, value = option.partition("=")
                if key == "suppressions" and value:
                    option = f"{key}={reachable_copy(value, uid, gid, folder)}"
                options.append(option)
            env[name] = ":".join(options)


def as_user(uid, gid, argv):
    if os.getuid() != 0:
        return argv
    return ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--init-groups", "--"] + argv


def prepare_home(home, uid, gid, runtime):
    config = os.path.join(home, ".config", "fcitx5")
    os.makedirs(config, exist_ok=True)
    for name, text in (("profile", PROFILE), ("config", CONFIG)):
        with open(os.path.join(config, name), "w") as f:
            f.write(text)
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    if os.getuid() == 0:
        for root, dirs, files in os.walk(home):
            for path in [root] + [os.path.join(root, n) for n in dirs + files]:
                os.chown(path, uid, gid)
        os.chown(runtime, uid, gid)


def program_pid(program, session):
    """The process running program in the test's own session (its shell's), or None. Other
    tests may run the same program at the same time, on other servers."""
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == program and os.getsid(int(entry)) == session:
                    return int(entry)
            except OSError:
                pass
    return None


def copy_out(x, layout):
    x.set_clipboard(SENTINEL)
    x.click(*layout.centre(*L.PLAIN_BOX))
    x.key("ctrl+a", "ctrl+c")
    wait_for("the box's text on the clipboard", lambda: x.clipboard() != SENTINEL)
    return x.clipboard()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    program, artifacts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(artifacts, exist_ok=True)
    missing = missing_tools()
    if missing:
        skip(f"not installed: {' '.join(missing)}")
    name, uid, gid = ordinary_user()
    # A home of this run's own: mozc keeps one server per profile folder, which another run of
    # the test (a second suite on the machine) must not share, and the fcitx5 settings written
    # here must not replace those of whoever runs the tests.
    home = tempfile.mkdtemp(prefix="quorvel-ime-home-")
    runtime = os.path.join(home, "runtime")
    prepare_home(home, uid, gid, runtime)
    # Where the build lies in a folder the user cannot enter (root's home, as CI may have it),
    # the user runs a copy; the program needs nothing else from the build.
    program = reachable_copy(program, uid, gid, home)
    check = subprocess.run(as_user(uid, gid, ["test", "-x", program]))
    if check.returncode != 0:
        shutil.rmtree(home, ignore_errors=True)
        skip(f"{program} is not executable by the user {name}")

    x = XSession()
    log_path = os.path.join(artifacts, "ime-session.log")
    env = dict(x.env, HOME=home, USER=name, LOGNAME=name, XDG_RUNTIME_DIR=runtime,
               QT_IM_MODULE="fcitx", XMODIFIERS="@im=fcitx", GTK_IM_MODULE="fcitx")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    sanitizer_options(env, uid, gid, home)
    # One session bus for the input method and the program; fcitx5 is up and has mozc before
    # the program starts, so that the program's input context finds it at once. Whether it is up
    # is asked of the bus itself: asking fcitx5 before it owns its name would have the bus start
    # a second fcitx5 of its own, and the two would share the program's input between them.
    owned = ("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
             "org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q true")
    session = (f"fcitx5 --disable=wayland,waylandim -r >{shlex.quote(runtime)}/fcitx5.log 2>&1 & "
               f"for i in $(seq 100); do {owned} && break; sleep 0.1; done; "
               f"echo \"$DBUS_SESSION_BUS_ADDRESS\" >{shlex.quote(runtime)}/bus; "
               f"exec {shlex.quote(program)}")
    with open(log_path, "wb") as log:
        proc = subprocess.Popen(as_user(uid, gid, ["dbus-run-session", "--", "sh", "-c", session]),
                                env=env, stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, start_new_session=True)
    failed = False

    def input_method_on():
        """Whether fcitx5 says its input method is on for the focused text field ("2")."""
        try:
            with open(os.path.join(runtime, "bus")) as f:
                bus = f.read().strip()
        except OSError:
            return False
        ask = subprocess.run(as_user(uid, gid, ["fcitx5-remote"]),
                             env=dict(env, DBUS_SESSION_BUS_ADDRESS=bus),
                             capture_output=True, timeout=10)
        return ask.stdout.strip() == b"2"

    try:
        def mapped():
            if proc.poll() is not None:
                raise Failure(f"the session exited with status {proc.returncode}")
            pid = program_pid(program, proc.pid)
            found = x.visible_windows(pid=pid) if pid else []
            return found[0] if len(found) == 1 else None

        window = wait_for("the main window", mapped, timeout=30)
        wait_for("the main window to take the focus", lambda: x.input_focus() == window)
        caption_shot = os.path.join(artifacts, "ime_e2e-caption.png")
        layout = L.measure(x, window, L.CONVERTER_SIZE, caption_shot, wait_for)
        for case, keys, expected in CASES:
            x.click(*layout.centre(*L.PLAIN_BOX))
            x.key("ctrl+a", "BackSpace")
            # The input method learns of the focus over the bus, and switches itself on for the
            # field a moment later: keys typed before that go in as plain letters.
            wait_for("the input method to be on in the box", input_method_on, timeout=20)
            for key in keys:
                x.key(key)
                time.sleep(0.15)
            got = copy_out(x, layout)
            if got != expected.encode():
                x.snapshot(window, os.path.join(artifacts, f"ime-{len(expected)}.png"))
                print(f"FAILED: {case}: typed {' '.join(keys)}, the box holds {got!r}, "
                      f"not {expected!r}", flush=True)
                failed = True
            else:
                print(f"ok: {case}: {' '.join(keys)} gave {expected}", flush=True)
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        failed = True
    finally:
        try:
            os.killpg(proc.pid, 15)
        except ProcessLookupError:
            pass
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, 9)
            proc.wait()
        x.close()
        if failed:
            for path in (log_path, os.path.join(runtime, "fcitx5.log")):
                if os.path.exists(path):
                    with open(path, errors="replace") as f:
                        print(f"{path}:\n{f.read()}", flush=True)
        shutil.rmtree(home, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
