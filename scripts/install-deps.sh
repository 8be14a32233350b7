#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Marovine needs; nothing when all are there.
#   scripts/install-deps.sh run    what building and running the program need (`make run`)
#   scripts/install-deps.sh        those and the tools the tests start (`make test`)
set -eu

# Building: the compiler, CMake and Qt's development files. Running: Wayland's window-system
# plugin, a font with the Chinese glyphs of every menu, Qt's own words in the desktop's language,
# and xdg-open, which hands the maker's page to the default browser.
run_packages="cmake g++ make pkg-config qt6-base-dev qt6-declarative-dev qt6-webengine-dev libxcb1-dev
fonts-noto-cjk qt6-wayland qt6-translations-l10n xdg-utils"

# Testing: displays, window managers and compositors, the accessibility bus and Orca with its
# speech, the Windows cross compiler, the packaging and licence checks. marco gives up at start
# without the mouse settings' schema, which mate-settings-daemon-common holds.
test_packages="g++-mingw-w64-x86-64 locales xvfb xauth dbus-daemon desktop-file-utils appstream dpkg-dev
file openssl xdotool x11-utils x11-xserver-utils openbox weston python3 reuse fakeroot lintian
mutter gnome-shell kwin-x11 kwin-style-breeze xfwm4 icewm marco mate-settings-daemon-common metacity wmctrl
kwin-wayland plasma-wayland-protocols libwayland-dev libwayland-bin
dbus-bin dbus-x11 at-spi2-core python3-pyatspi orca speech-dispatcher"
# kscreen-doctor changes kwin's outputs as Plasma's display settings do; on Debian 12 it is a
# Qt 5 program, which needs Qt 5's Wayland plugin.
case $(. /etc/os-release && echo "${VERSION_CODENAME:-}") in
bookworm) test_packages="$test_packages libkf5screen-bin qtwayland5" ;;
*) test_packages="$test_packages libkscreen-bin" ;;
esac

list=${1:-test}
case $list in
run) packages=$run_packages ;;
test) packages="$run_packages $test_packages" ;;
*) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=""
for package in $packages; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing="$missing $package"
done
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
else
    sudo="sudo"
fi

# The translation tests run the program on a Chinese desktop.
add_chinese_locale() {
    [ "$list" = test ] || return 0
    locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\{0,1\}8' \
        || $sudo localedef -i zh_CN -c -f UTF-8 -A /usr/share/locale/locale.alias zh_CN.UTF-8
}

if [ -z "$missing" ]; then
    add_chinese_locale
    exit 0
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
# Another install on the machine (a second clone's run, say) holds dpkg's lock for a while: wait
# for it rather than fail.
wait_lock="-o DPkg::Lock::Timeout=900"
# shellcheck disable=SC2086
$sudo apt-get $wait_lock update -q
# shellcheck disable=SC2086
$sudo apt-get $wait_lock install -y -q --no-install-recommends $missing
add_chinese_locale
