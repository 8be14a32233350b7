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

# Suites run side by side: those on the shared display take turns on it (their RESOURCE_LOCK),
# those with displays of their own and those with none run beside them.
jobs=${MAROVINE_TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -le 8 ] || jobs=8

# Nothing is run a second time: a suite that fails once has a fault to find, in the test or in the
# program.
cd "$build_dir"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec $bus ctest --output-on-failure --parallel "$jobs"
fi

# A display of its own. Xvfb picks a free number itself and writes it once it takes clients, so two
# runs at once cannot take the same one (xvfb-run -a guesses from lock files, and two can guess
# alike).
display_file=$(mktemp "${TMPDIR:-/tmp}/marovine-display.XXXXXX")
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -f "$display_file"' EXIT
trap 'exit 1' INT TERM HUP
tries=0
while [ ! -s "$display_file" ]; do
    kill -0 "$xvfb" 2>/dev/null || { echo "run-tests: Xvfb did not start" >&2; exit 1; }
    tries=$((tries + 1))
    [ $tries -le 300 ] || { echo "run-tests: Xvfb gave no display in 30 s" >&2; exit 1; }
    sleep 0.1
done
DISPLAY=:$(head -n 1 "$display_file")
export DISPLAY
status=0
$bus ctest --output-on-failure --parallel "$jobs" || status=$?
exit $status
