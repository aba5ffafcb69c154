#!/usr/bin/env bash
# CI, as root: builds the Debian package, checks it with lintian, installs it with apt, checks that
# the installed program has no run path and that the system's font matching is unchanged, starts
# the installed program in an X server of its own, checks that its window shows and that Alt+F4
# ends it, and removes the package again. It changes the system, so CTest does not run it.
# Usage: packaging/install_test.sh [build-dir]    (default: build-install-test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-install-test}")

fail() {
    echo "install_test: FAILED: $*" >&2
    exit 1
}
step() { echo "== $*"; }

[ "$(id -u)" -eq 0 ] || fail "it installs a package, so it must run as root"
for tool in cmake cpack ninja apt-get Xvfb xdotool fc-match lintian readelf; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
# Removing at the end would take away a copy someone installed on purpose.
if dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q 'install ok installed'; then
    fail "the package quorvel is already installed; remove it first"
fi

work=$(mktemp -d)
xvfb_pid=
app_pid=
installed=
# Runs on every exit, failures included, and must get through all of it.
cleanup() {
    set +e
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    if [ -n "$installed" ]; then
        echo "== removing the package after the failure"
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quorvel >/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

step "building the package in $build"
cmake -S . -B "$build" -G Ninja -DQUORVEL_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null
rm -f "$build"/quorvel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(cd "$build" && echo quorvel_*.deb)
[ -f "$build/$deb" ] || fail "cpack made no quorvel_*.deb"
echo "$deb"

step "lintian, at its default level and pedantic"
lintian --fail-on error,warning "$build/$deb" || fail "lintian found errors or warnings"
lintian --fail-on error,warning --pedantic "$build/$deb" || fail "lintian --pedantic found some"

step "installing $deb"
family_before=$(fc-match -f '%{family}' 'MS PGothic')
installed=1
(cd "$build" && DEBIAN_FRONTEND=noninteractive apt-get install -y "./$deb")
[ -x /usr/bin/quorvel ] || fail "/usr/bin/quorvel is not there after the install"
[ -f /usr/share/man/man1/quorvel.1.gz ] || fail "the manual page is not installed"
# A packaged program finds its libraries where the system keeps them, through no run path.
if readelf -d /usr/bin/quorvel | grep -E '\((RUNPATH|RPATH)\)'; then
    fail "/usr/bin/quorvel carries a run path"
fi
# The aliases are there for whoever wants them; other programs' font matching stays as it was.
[ -f /usr/share/fontconfig/conf.avail/30-quorvel-fonts.conf ] || fail "the font aliases are missing"
[ ! -e /etc/fonts/conf.d/30-quorvel-fonts.conf ] || fail "the package switched the aliases on"
family=$(fc-match -f '%{family}' 'MS PGothic')
[ "$family" = "$family_before" ] ||
    fail "fontconfig gives '$family' for MS PGothic after the install, '$family_before' before"

step "starting /usr/bin/quorvel in its own X server"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

/usr/bin/quorvel >"$work/quorvel.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app_pid" | head -n1) ||
    fail "no window of the program showed within 20 s: $(cat "$work/quorvel.log")"
echo "window $window: $(xdotool getwindowname "$window")"

step "closing it with Alt+F4"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers alt+F4
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the program was still running 10 s after Alt+F4"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/quorvel.log")"

step "removing the package"
installed=
DEBIAN_FRONTEND=noninteractive apt-get remove -y quorvel
[ ! -e /usr/bin/quorvel ] || fail "/usr/bin/quorvel is still there after the removal"

echo "install_test: PASSED"
