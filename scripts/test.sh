#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs the whole test suite.
# Usage: scripts/test.sh [--sanitize] [build-dir]
# QUORVEL_WERROR=ON in the environment makes every warning an error, as CI has it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

options=(-DQUORVEL_WERROR="${QUORVEL_WERROR:-OFF}")
build=build
if [ "${1:-}" = "--sanitize" ]; then
    shift
    options+=(-DQUORVEL_SANITIZE=ON)
    build=build-sanitize
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
fi
build=${1:-$build}

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake -S . -B "$build" -G Ninja -DQUORVEL_TESTS=ON "${options[@]}" >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)"
