#!/usr/bin/env python3
"""Runs a command on an Xvfb of its own: on_xvfb.py COMMAND [ARG...]; exits with its status.

The server picks its display number itself (-displayfd). xvfb-run -a picks one from the lock
files before its server has taken it, so two runs started together (ctest -j) can pick the same
number, and one of them fails to start. Apart from DISPLAY the command gets the caller's
environment unchanged; the server goes when this process does, a CTest timeout included.
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from xsession import Failure, XSession, _die_with_parent  # noqa: E402


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[0])
    try:
        x = XSession(width=1280, height=1024)
    except Failure as failure:
        print(f"on_xvfb.py: {failure}", file=sys.stderr)
        return 1
    env = dict(os.environ, DISPLAY=x.display)
    env.pop("XAUTHORITY", None)
    try:
        status = subprocess.run(sys.argv[1:], env=env, preexec_fn=_die_with_parent).returncode
        # A command killed by a signal ends as a shell would say it did.
        return status if status >= 0 else 128 - status
    finally:
        x.close()


if __name__ == "__main__":
    sys.exit(main())
