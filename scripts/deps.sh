# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that are missing; sourced by ./run and ./test.
# Usage: install_missing PACKAGE...

install_missing() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}" >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >&2
}

# What building the program needs.
# fonts-liberation: Liberation Sans has the metrics the window's layout was made for.
# libxcb1-dev: to see whether an XEmbed tray is there yet, through Qt's own X connection.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libpulse-dev libasound2-dev
    libxcb1-dev libfontconfig-dev fonts-liberation)
# What scripts/package needs besides BUILD_PACKAGES: debhelper and dpkg-dev build the Debian
# package, lintian checks it; appstream and desktop-file-utils check its metadata in the test,
# autopkgtest runs the package's own test, reuse checks that every file says its licence;
# dbus-x11 (dbus-launch, on most desktops) is what a program without a session bus would start.
PACKAGE_PACKAGES=(debhelper dpkg-dev lintian appstream desktop-file-utils man-db autopkgtest
    reuse dbus-x11)
# A virtual display with a notification area, for a machine without a screen, started by the
# end-to-end rig (Python; libx11-6 for its questions to the X server).
HEADLESS_PACKAGES=(python3 libx11-6 xvfb xauth trayer imagemagick x11-utils xdotool fonts-dejavu-core)
# The test rig: unit tests, the end-to-end suite's display, tray, audio server and tools.
TEST_PACKAGES=(googletest libgtest-dev python3 xdotool sox pulseaudio pulseaudio-utils faketime
    iproute2
    desktop-file-utils locales libx11-dev openbox clang libclang-rt-14-dev clang-format
    python3-gi hicolor-icon-theme python3-pyatspi at-spi2-core
    dbus dbus-daemon libglib2.0-bin xfce4-panel sway waybar xwayland qt6-wayland
    pipewire pipewire-pulse wireplumber passwd libglib2.0-dev libbenchmark-dev
    gnome-shell gnome-shell-extension-appindicator plasma-workspace plasma-desktop kwin-x11
    mate-panel marco mate-settings-daemon-common cinnamon xapp-sn-watcher lxqt-panel budgie-core
    gir1.2-peas-1.0 gir1.2-budgie-1.0 kwin-wayland qtwayland5 libwayland-dev
    plasma-wayland-protocols)
# faketime: the in-process suites run again on chosen dates (tests/dates). iproute2: each rig
# test brings up the loopback of its own network (tests/rig/isolated.sh).
# at-spi2-core also ships /etc/xdg/autostart, which each end-to-end test hides behind an empty
# folder of its own.
# python3-gi: the install test reads the launcher as GLib does; hicolor-icon-theme: the icon
# theme's index that its lookup follows. python3-pyatspi, at-spi2-core (the accessibility bus),
# dbus-daemon and libglib2.0-bin (gdbus): the accessibility test reads the window as a screen
# reader does.
# The desktops the end-to-end suite runs on: a private session bus (dbus, gdbus to talk to it),
# Xfce's panel, sway with XWayland and waybar, Qt's Wayland back-end, PipeWire; passwd for the
# unprivileged user that runs the sway session. libglib2.0-dev: GLib's key-file and shell
# parsers judge the autostart entry's quoting in the fuzzing.
# libbenchmark-dev: the benchmark's smoke run (bench.smoke) builds the benchmarks.
# gnome-shell with its AppIndicator extension, and KDE Plasma on X11 (plasma-workspace,
# plasma-desktop for the shell's layout, kwin-x11): the two desktops most users run, started
# headless by the end-to-end suite.
# The other desktops of Debian, headless: MATE's panel with marco (whose settings' schemas come in
# mate-settings-daemon-common), Cinnamon with xapp-sn-watcher (its StatusNotifierItem watcher),
# LXQt's panel, Budgie's panel and window manager (its plugins load through gir1.2-peas-1.0 and
# gir1.2-budgie-1.0), Plasma on Wayland (kwin-wayland; qtwayland5 for Plasma's Qt 5 on Wayland;
# libwayland-dev and plasma-wayland-protocols build the tests' tool for KWin's real input).
