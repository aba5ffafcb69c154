# Sourced by run.sh and test.sh: makes sure the Debian packages a task needs are installed.
# ensure_packages PKG...: installs what is missing when root; otherwise names it and stops.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Quorvel needs these Debian packages, which are not installed:" >&2
        echo "    ${missing[*]}" >&2
        echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
        echo "then run this command again." >&2
        exit 1
    fi
    echo "Installing ${missing[*]} ..."
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What building the program needs.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev
                fonts-ipafont-gothic libgl-dev)
# The icon's larger pictures are drawn from its SVG; libxcb tells start-up whether X
# answers and brings other programs' paste data as raw bytes.
BUILD_PACKAGES+=(librsvg2-bin libxcb1-dev)
# ICU's charset detector tells Shift_JIS from EUC-JP when the code page is chosen from the bytes.
BUILD_PACKAGES+=(libicu-dev)
# What the test suite needs on top: GoogleTest, an X server and the tools that drive it.
TEST_PACKAGES=(libgtest-dev libgmock-dev xvfb xauth xdotool xclip x11-utils imagemagick python3
               desktop-file-utils appstream dpkg-dev binutils
               locales  # the ja_JP sources and charmaps that localedef makes test locales from
               fonts-noto-color-emoji)  # the package's recommended emoji face, drawn in colour
# The desktop around the window: a window manager, a Wayland compositor and Qt's platform for it,
# a dark GTK theme, the accessibility bus and its Python client, and the packager's checkers.
TEST_PACKAGES+=(openbox weston qt6-wayland qt6-gtk-platformtheme dbus-daemon at-spi2-core
                python3-pyatspi lintian appstream-compose)
# A desktop's clipboard manager, which keeps copied text after the program has gone.
TEST_PACKAGES+=(xfce4-clipman)
# Japanese input as a person types it: fcitx5 with the mozc engine and its Qt 6 module.
TEST_PACKAGES+=(fcitx5 fcitx5-mozc fcitx5-frontend-qt6)
# The pointer's picture, which the clipboard test reads to see the busy pointer (XFixes).
TEST_PACKAGES+=(libxfixes3)
# A screen reader that speaks into files: Orca, Speech Dispatcher (its generic module) and espeak-ng.
TEST_PACKAGES+=(orca speech-dispatcher espeak-ng)
