#!/usr/bin/env bash
# Builds the percent-hex fuzzer with clang and runs it for a while on a copy of fuzz/corpus.
# Usage: fuzz/run.sh [seconds, default 30] [build dir, default build-fuzz]
# Exits non-zero if an input breaks a check; that input is kept in <build dir>/fuzz-findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

seconds=${1:-30}
build=${2:-build-fuzz}
case $seconds in
    '' | *[!0-9]*)
        echo "usage: fuzz/run.sh [seconds] [build-dir]" >&2
        exit 2
        ;;
esac

# The conversions and the byte text are all it builds, without the window layer: cmake, ninja,
# clang 14 and its runtime libraries (libFuzzer, the sanitizers).
ensure_packages cmake ninja-build clang-14 libclang-rt-14-dev
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DQUORVEL_FUZZ=ON \
    -DQUORVEL_GUI=OFF -DQUORVEL_TESTS=OFF -DQUORVEL_WERROR="${QUORVEL_WERROR:-OFF}" >/dev/null
cmake --build "$build" --target percent_decode_fuzz

# The fuzzer adds what it finds to the corpus it is given; the checked-in one stays as it is.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp fuzz/corpus/* "$work/"
findings="$build/fuzz-findings"
mkdir -p "$findings"
if ! "$build/fuzz/percent_decode_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work"; then
    echo "percent_decode_fuzz: an input broke a check; it is kept in $findings/" >&2
    echo "Run it again with: $build/fuzz/percent_decode_fuzz <that file>" >&2
    exit 1
fi
