#!/usr/bin/env bash
# Start-up time of the program to its first painted window, on a private Xvfb.
# Usage: tests/e2e/startup_time.sh [PROGRAM] [RUNS]   (defaults: build/app/quorvel, 15)
# Prints each run (process start to window mapped, and to window painted) and the medians.
# The program talks to whatever session bus DBUS_SESSION_BUS_ADDRESS names; for the figure without
# one, run it as `env -u DBUS_SESSION_BUS_ADDRESS bash tests/e2e/startup_time.sh`.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../../build/app/quorvel}")
runs=${2:-15}
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }

work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number to fd 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 500); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.02
done
grep -q . "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }

mkdir -m 700 "$work/runtime"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY XDG_RUNTIME_DIR="$work/runtime"
echo "program $program on $DISPLAY, $runs runs"
python3 "$here/first_paint.py" "$program" "$runs"
