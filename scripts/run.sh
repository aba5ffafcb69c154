#!/usr/bin/env bash
# Sets up what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build --target quorvel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "There is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "To run it in a virtual X server instead:" >&2
    echo "    sudo apt-get install xvfb && xvfb-run -a -s '-screen 0 1280x800x24' build/app/quorvel" >&2
    exit 1
fi
exec build/app/quorvel "$@"
