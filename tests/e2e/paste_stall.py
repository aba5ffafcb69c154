#!/usr/bin/env python3
"""What a paste does when the program offering the text pauses in the middle of the transfer.

Usage: paste_stall.py PROGRAM [SECONDS...]   (default pauses: 0 4 6 10)

For each pause: a fresh program on a private Xvfb, 100 MB of text offered by xclip, Ctrl+V in the
upper box, xclip stopped (SIGSTOP) 0.3 s into the transfer for that many seconds and let
go again; then the box is copied out and compared with what was offered, and the program's
output shown. A look at how a large paste fares when its owner stalls: the box gives up on a
transfer in which nothing arrived for 10 s (and on one that has run a minute without bringing
1 MB a second), keeps its text and beeps; a shorter pause costs only the pause.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dialog_layout as L  # noqa: E402
import latency as T  # noqa: E402
from xinput import XInput  # noqa: E402
from xsession import Failure, XSession, wait_for  # noqa: E402

SENTINEL = b"\x01clipboard not yet copied\x01"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[2])
    program = os.path.abspath(sys.argv[1])
    pauses = [float(s) for s in sys.argv[2:]] or [0, 4, 6, 10]
    x = XSession()
    os.environ.update(x.env)
    xin = XInput()
    work = tempfile.TemporaryDirectory(prefix="quorvel-stall-")
    text = T.document(100 * T.MB)
    path = os.path.join(work.name, "text")
    with open(path, "wb") as f:
        f.write(text)
    log = os.path.join(work.name, "quorvel.log")
    try:
        for pause in pauses:
            p = T.Program(x, xin, program, log)
            owner = subprocess.Popen(["xclip", "-i", "-selection", "clipboard", "-quiet", path],
                                     env=x.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                T.offer_ready(x)
                p.click(L.PLAIN_BOX)
                p.settle()
                start = xin.key("ctrl+v")
                time.sleep(0.3)
                os.kill(owner.pid, signal.SIGSTOP)
                time.sleep(pause)
                os.kill(owner.pid, signal.SIGCONT)
                p.settle()
                took = time.perf_counter() - start
            finally:
                owner.kill()
                owner.wait()
            x.set_clipboard(SENTINEL)
            p.click(L.PLAIN_BOX)
            xin.key("ctrl+a")
            xin.key("ctrl+c")
            p.settle()
            try:
                wait_for("the box on the clipboard", lambda: x.clipboard() != SENTINEL,
                         timeout=10)
                got = x.run("xclip", "-o", "-selection", "clipboard", check=False, timeout=60)
            except Failure:  # an empty box copies nothing
                got = b""
            p.close()
            with open(log, errors="replace") as f:
                said = f.read().strip()
            outcome = "pasted" if got == text else f"NOT pasted (the box holds {len(got)} bytes)"
            print(f"offering program paused {pause:4.1f} s: {outcome}, after {took:.1f} s; "
                  f"the program said {said!r}", flush=True)
    finally:
        x.close()
        work.cleanup()


if __name__ == "__main__":
    main()
