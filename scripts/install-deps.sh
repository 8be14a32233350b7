#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Marovine needs to build, run and test; nothing when all are there.
set -eu

# marco gives up at start without the mouse settings' schema, which mate-settings-daemon-common
# holds.
packages="cmake g++ make pkg-config qt6-base-dev qt6-declarative-dev qt6-webengine-dev libxcb1-dev g++-mingw-w64-x86-64
locales xvfb xauth dbus-daemon fonts-noto-cjk desktop-file-utils appstream dpkg-dev file openssl xdotool x11-utils
x11-xserver-utils openbox weston qt6-wayland python3 reuse fakeroot
mutter gnome-shell kwin-x11 kwin-style-breeze xfwm4 icewm marco mate-settings-daemon-common metacity wmctrl
kwin-wayland plasma-wayland-protocols libwayland-dev libwayland-bin
dbus-bin dbus-x11 at-spi2-core python3-pyatspi qt6-translations-l10n
orca speech-dispatcher"
# kscreen-doctor changes kwin's outputs as Plasma's display settings do; on Debian 12 it is a
# Qt 5 program, which needs Qt 5's Wayland plugin.
case $(. /etc/os-release && echo "${VERSION_CODENAME:-}") in
bookworm) packages="$packages libkf5screen-bin qtwayland5" ;;
*) packages="$packages libkscreen-bin" ;;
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
