#!/usr/bin/env bash
# Puts back, one at a time, faults the test suite must catch (tests/planted/NN-*.patch, each a
# small plausible mistake in the edit view), builds, runs the tests and says for each whether at
# least one test failed, and which. A tool for judging the suite, not a test: neither CTest nor
# CI runs it.
#
# Usage: tests/planted/run.sh [--e2e] [--ref REF] [--keep DIR] [PATCH...]
#   --e2e       run the end-to-end tests too (the X11 paste is seen only there); without it,
#               every test but those labelled e2e
#   --ref REF   the commit to plant the faults in (default: HEAD of this checkout)
#   --keep DIR  work in DIR and leave it (default: a fresh directory under /tmp, removed after)
#   PATCH...    some of the patches (default: all of them)
# It works on an exported copy of REF, so the checkout itself is never touched. A test that fails
# only now and then is not counted: a failure counts when the test fails twice with the fault in
# and passed without it. Exit status 0 when every fault was caught, 1 otherwise. A patch is a
# change to the code as it stands: when the code it breaks is rewritten, the patch no longer
# applies (and is listed so), and is to be written again against the new code.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel)
ref=HEAD
e2e=0
keep=
patches=()
while [ $# -gt 0 ]; do
    case "$1" in
        --e2e) e2e=1 ;;
        --ref) ref=$2; shift ;;
        --keep) keep=$2; shift ;;
        -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
        *) patches+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")") ;;
    esac
    shift
done
[ ${#patches[@]} -gt 0 ] || patches=("$here"/[0-9][0-9]-*.patch)

work=${keep:-$(mktemp -d /tmp/planted.XXXXXX)}
[ -n "$keep" ] || trap 'rm -rf "$work"' EXIT
src=$work/src
build=$work/build
mkdir -p "$src"
rm -rf "${src:?}"/*
git -C "$repo" archive "$ref" | tar -x -C "$src"
commit=$(git -C "$repo" rev-parse --short "$ref")

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-3}
tests=(--test-dir "$build" -j"$(nproc)" --timeout 300)
[ "$e2e" = 1 ] || tests+=(-LE e2e)

# The names of the tests a ctest run's output lists as failed, one a line.
failed_in() {
    sed -n '/^The following tests FAILED:/,$p' "$1" |
        sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \([^()]*\)$/\1/p' | sed -E 's/ +#.*$//' | sort -u
}

build_it() { cmake --build "$build" -j"$jobs" >"$work/build.log" 2>&1; }

echo "planting in $commit ($src)" >&2
cmake -S "$src" -B "$build" -G Ninja -DQUORVEL_TESTS=ON >"$work/configure.log" 2>&1
build_it || { echo "the unpatched copy does not build: $work/build.log" >&2; exit 2; }
ctest "${tests[@]}" >"$work/baseline.log" 2>&1 || true
baseline=$(failed_in "$work/baseline.log")
if [ -n "$baseline" ]; then
    echo "failing without any fault (not counted below):" >&2
    echo "$baseline" | sed 's/^/  /' >&2
fi

rows=()
missed=0
for patch in "${patches[@]}"; do
    name=$(basename "$patch" .patch)
    echo "== $name" >&2
    if ! patch -d "$src" -p1 --dry-run -s <"$patch" >/dev/null 2>&1; then
        rows+=("$name|does not apply to $commit")
        missed=$((missed + 1))
        continue
    fi
    patch -d "$src" -p1 -s <"$patch"
    if ! build_it; then
        rows+=("$name|does not build (see $work/build.log)")
        cp "$work/build.log" "$work/$name.build.log"
        missed=$((missed + 1))
    else
        ctest "${tests[@]}" >"$work/$name.log" 2>&1 || true
        first=$(failed_in "$work/$name.log")
        caught=
        if [ -n "$first" ]; then
            # Once more, the failed ones alone: a failure counts when it repeats.
            ctest "${tests[@]}" --rerun-failed >"$work/$name.again.log" 2>&1 || true
            caught=$(comm -12 <(echo "$first") <(failed_in "$work/$name.again.log") |
                     comm -23 - <(echo "$baseline"))
        fi
        if [ -n "$caught" ]; then
            rows+=("$name|caught by $(echo "$caught" | wc -l) test(s): $(echo "$caught" | head -5 | paste -sd ' ')")
        else
            rows+=("$name|NOT CAUGHT")
            missed=$((missed + 1))
        fi
    fi
    patch -d "$src" -p1 -R -s <"$patch"
done
# Leave the copy built as it was.
build_it || true

printf '\nplanted in %s, %s tests:\n' "$commit" "$([ "$e2e" = 1 ] && echo "all" || echo "all but e2e")"
for row in "${rows[@]}"; do printf '  %-66s %s\n' "${row%%|*}" "${row#*|}"; done
[ "$missed" = 0 ]
