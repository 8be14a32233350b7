#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the whole test suite of a build folder; under Xvfb when there is no display.
set -eu
build_dir=${1:-build}
screen=${2:-1024x768x24}

# Qt warns without a runtime folder, and the tests fail on any Qt warning.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/marovine-runtime.XXXXXX")
    export XDG_RUNTIME_DIR
fi
chmod 700 "$XDG_RUNTIME_DIR"

# Without a session bus, D-Bus clients start one of their own and note it in ~/.dbus; a desktop
# session always has one, and so do the tests.
bus=""
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null 2>&1; then
    bus="dbus-run-session --"
fi

cd "$build_dir"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec $bus ctest --output-on-failure
fi
exec $bus xvfb-run --auto-servernum --server-args="-screen 0 $screen -nolisten tcp" \
    ctest --output-on-failure
