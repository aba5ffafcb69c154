#!/usr/bin/env python3
"""End-to-end test: the program with the Orca screen reader, speaking Japanese into files.

Usage: orca_e2e.py PROGRAM ARTIFACT_DIR

Run under dbus-run-session. Speech Dispatcher runs with a configuration of the test's own: one
output module that appends each message to a text file and has espeak-ng write it as a WAV
file, so nothing needs a sound card. Orca (in Japanese) then follows Tab through the window and
typing into a box. The program must still be there, Orca must have spoken each box by its name
and what it holds, once each (no word twice: a box is not named as Orca names its kind), and the
typed characters. Exits 77 (skipped) where Orca, Speech
Dispatcher or espeak-ng is missing or cannot start here, saying why. Orca runs once per user,
so a run waits for another test run's Orca to end.
"""

import os
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from quorvel_e2e import ConverterDriver  # noqa: E402
from xsession import Failure, XSession, wait_for  # noqa: E402

SKIP = 77
PLAIN_NAME = "元の文字列"
ENCODED_NAME = "%ほげ形式"
# The boxes' descriptions (resources/ResourceModule.cpp).
PLAIN_DESCRIPTION = "%ほげ形式にする文字列、または %ほげ形式から戻した文字列"
ENCODED_DESCRIPTION = "上の文字列を %ほげ形式で書いたもの"


class Skip(Exception):
    """The test cannot run on this machine; the reason says why."""


class Silent(Failure):
    """Orca said nothing of what was awaited while the program lived: on a machine under load
    Orca can miss a program that starts beside it; tried once more from the start."""


def note(message):
    print(f"ok: {message}", flush=True)


def check(condition, message):
    if not condition:
        raise Failure(message)


# Every message Orca sends is one line of spoken.txt (new lines inside it made spaces) and one
# WAV file of espeak-ng's.
MODULE_CONF = r"""
GenericExecuteSynth "printf '%%s\\n' \'$DATA\' | tr '\\n' ' ' >> %(spoken)s; echo >> %(spoken)s; printf %%s \'$DATA\' | espeak-ng -v $VOICE --stdin -w %(wavs)s/$(date +%%s%%N).wav"
GenericCmdDependency "espeak-ng"
GenericLanguage "ja" "ja" "utf-8"
GenericLanguage "en" "en" "utf-8"
AddVoice "ja" "MALE1" "ja"
AddVoice "en" "MALE1" "en"
DefaultVoice "ja"
"""

SPEECHD_CONF = """
AudioOutputMethod "libao"
AddModule "tofile" "sd_generic" "tofile.conf"
DefaultModule "tofile"
DefaultLanguage "ja"
"""


def stop(proc):
    if proc and proc.poll() is None:
        proc.send_signal(signal.SIGINT)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def scenario(x, program, artifacts):
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise Skip("no session bus (run the test under dbus-run-session)")
    for tool in ("orca", "speech-dispatcher", "espeak-ng"):
        if not shutil.which(tool):
            raise Skip(f"{tool} is not installed")
    generic = "/usr/lib/speech-dispatcher-modules/sd_generic"
    if not os.path.exists(generic):
        raise Skip(f"Speech Dispatcher's generic module is not at {generic}")

    home = os.path.join(artifacts, "home")
    shutil.rmtree(home, ignore_errors=True)
    config = os.path.join(home, "config", "speech-dispatcher")
    os.makedirs(os.path.join(config, "modules"))
    wavs = os.path.join(artifacts, "speech")
    shutil.rmtree(wavs, ignore_errors=True)
    os.makedirs(wavs)
    spoken = os.path.join(artifacts, "spoken.txt")
    open(spoken, "w").close()
    with open(os.path.join(config, "speechd.conf"), "w") as f:
        f.write(SPEECHD_CONF)
    with open(os.path.join(config, "modules", "tofile.conf"), "w") as f:
        f.write(MODULE_CONF % {"spoken": spoken, "wavs": wavs})

    env = dict(x.env, DBUS_SESSION_BUS_ADDRESS=os.environ["DBUS_SESSION_BUS_ADDRESS"],
               HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               LANGUAGE="ja", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    x.env = env
    speechd = orca = None
    d = None
    try:
        log = open(os.path.join(artifacts, "speechd.log"), "wb")
        speechd = subprocess.Popen(
            ["speech-dispatcher", "-s", "-t", "0", "-C", config, "-L", artifacts],
            env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        socket = os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        try:
            wait_for("Speech Dispatcher's socket", lambda: os.path.exists(socket), timeout=10)
        except Failure:
            raise Skip("Speech Dispatcher did not start (see speechd.log)") from None
        said = subprocess.run(["spd-say", "-w", "-l", "ja", "テスト"], env=env, timeout=20,
                              capture_output=True)
        if said.returncode != 0 or "テスト" not in open(spoken, encoding="utf-8").read():
            raise Skip(f"Speech Dispatcher does not speak through the test's module: "
                       f"{said.stderr.decode(errors='replace').strip()}")
        open(spoken, "w").close()

        # Orca runs once per user: another test run's Orca (another checkout's suite) is waited
        # for, never replaced, since --replace kills every Orca of the user.
        debug = os.path.join(artifacts, "orca-debug.txt")
        orca_log = os.path.join(artifacts, "orca.log")
        deadline = time.monotonic() + 90
        while True:
            log = open(orca_log, "wb")
            orca = subprocess.Popen(["orca", "--debug-file", debug], env=env, stdout=log,
                                    stderr=subprocess.STDOUT)
            log.close()
            try:
                orca.wait(3)
            except subprocess.TimeoutExpired:
                break  # running
            if time.monotonic() > deadline:
                raise Skip("another Orca of this user kept running (Orca runs once per user)")
            time.sleep(2)

        def heard():
            # Another checkout's run with `orca --replace` kills every Orca of the user.
            if orca.poll() is not None:
                raise Skip(f"Orca ended (status {orca.returncode}) in mid-test: another "
                           "Orca of this user replaced it")
            with open(spoken, encoding="utf-8", errors="replace") as f:
                return [line.strip() for line in f if line.strip()]

        try:
            wait_for("Orca to say it is on", heard, timeout=60)
        except Failure:
            raise Skip("Orca did not start speaking (see orca.log)") from None
        note(f"Orca is on: {heard()}")

        d = ConverterDriver(x, program, artifacts)
        d.wait_until_shown()
        # Orca says the window when it sees it activated; on a busy machine that can come before
        # Orca knows the program, and then the first focus change is what it says first.
        try:
            wait_for("Orca to speak the window", lambda: any("Quorvel" in s for s in heard()),
                     timeout=10)
        except Failure:
            note("Orca did not say the window's activation; going on with the focus changes")
        # The focus starts on the encode button: Tab to the lower box, Tab to the upper one. Orca
        # says a box's name and role, then its description.
        def awaited(what, probe, timeout):
            try:
                return wait_for(what, probe, timeout=timeout)
            except Failure as silence:
                check(d.proc.poll() is None, f"the program died ({d.proc.returncode}) with Orca on")
                raise Silent(f"{silence}; Orca said {heard()}") from None

        for name, description in ((ENCODED_NAME, ENCODED_DESCRIPTION),
                                  (PLAIN_NAME, PLAIN_DESCRIPTION)):
            before = len(heard())
            x.key("Tab")
            awaited(f"Orca to speak the box {name} and what it holds",
                    lambda: any(s.startswith(description) for s in heard()[before:]), 30)
            said = heard()[before:]
            named = [s for s in said if s.startswith(name + " ")]
            check(len(named) == 1, f"Orca did not say the box's name once: {said}")
            words = named[0].rstrip(".").split()
            check(len(set(words)) == len(words), f"Orca said a word twice: {named[0]!r}")
            check(sum(s.startswith(description) for s in said) == 1,
                  f"Orca did not say what the box holds once: {said}")
            note(f"Tab to the box {name}: Orca said {said}")
        before = len(heard())
        x.type("ab")
        awaited("Orca to echo the typed characters",
                lambda: any("b" in s.lower() for s in heard()[before:]), 15)
        time.sleep(1)  # anything else Orca has to say of the change
        check(d.proc.poll() is None, f"the program died ({d.proc.returncode}) with Orca on")
        check(d.alive_and_shown(), "the window went away with Orca on")
        note(f"typed 'ab': Orca said {heard()[before:]}; the program is alive")
        wav = [f for f in os.listdir(wavs) if os.path.getsize(os.path.join(wavs, f)) > 44]
        check(wav, "espeak-ng wrote no speech")
        note(f"{len(wav)} spoken messages in {wavs}")
    finally:
        if d:
            stop(d.proc)
        stop(orca)
        stop(speechd)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    program, artifacts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    artifacts = os.path.join(artifacts, "orca")
    os.makedirs(artifacts, exist_ok=True)
    x = XSession()
    try:
        print(f"X server {x.display}", flush=True)
        try:
            scenario(x, program, artifacts)
        except Silent as silence:
            print(f"once more, from the start: {silence}", flush=True)
            x.close()
            x = XSession()
            scenario(x, program, artifacts)
    except Skip as reason:
        print(f"SKIPPED: {reason}", flush=True)
        return SKIP
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        for name in ("spoken.txt", "orca.log", "speechd.log", "quorvel.log"):
            path = os.path.join(artifacts, name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    print(f"--- {name}\n{f.read()[-4000:]}", flush=True)
        return 1
    finally:
        x.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
