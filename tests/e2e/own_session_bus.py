#!/usr/bin/env python3
"""Runs a command under a session bus of its own: own_session_bus.py COMMAND [ARG...].

dbus-run-session alone is not enough for the accessibility tests. The accessibility bus that the
session bus starts puts its socket in $XDG_RUNTIME_DIR/at-spi/bus, or in ~/.cache/at-spi/bus
where that is unset, as it is under CI; every run of such a test (another suite on the machine,
or a second test once they no longer run alone) then binds the same path, takes the socket from
the one before, and that run's program registers with the other run's registry. Here the bus and
everything under it get a runtime folder of this run's own, and no DISPLAY: the accessibility bus
would otherwise publish its address on the display of whoever runs the tests, where the
programs of every run would find it. Exits with the command's status.
"""

import os
import shutil
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[0])
    runtime = tempfile.mkdtemp(prefix="quorvel-bus-")  # mode 0700, as a runtime folder must be
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(name, None)
    try:
        status = subprocess.run(["dbus-run-session", "--"] + sys.argv[1:], env=env).returncode
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    # A command killed by a signal ends as a shell would say it did.
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main())
