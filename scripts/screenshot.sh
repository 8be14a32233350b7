#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates docs/screenshot.png: the real program under Xvfb, started on a stand-in space page
# served on 127.0.0.1 (docs/screenshot/), with one item chosen and the first catalogue menu open.
#   scripts/screenshot.sh [build folder]      (default: build-screenshot at the top)
# The build folder is configured with its space address pointing at the local page.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$repo/build-screenshot}
port=${MAROVINE_SCREENSHOT_PORT:-47617}
screen=${MAROVINE_SCREENSHOT_SCREEN:-1280x720}
output=$repo/docs/screenshot.png

say() {
    echo "screenshot: $*"
}
fail() {
    echo "screenshot: $*" >&2
    exit 1
}

if [ -z "${MAROVINE_SCREENSHOT_UNDER_XVFB:-}" ]; then
    "$repo/scripts/install-deps.sh"
    # Only this script needs them: xwd takes the picture, netpbm turns it into a PNG.
    missing=""
    command -v xwd >/dev/null 2>&1 || missing="$missing x11-apps"
    command -v pnmtopng >/dev/null 2>&1 || missing="$missing netpbm"
    command -v python3 >/dev/null 2>&1 || missing="$missing python3"
    if [ -n "$missing" ]; then
        sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        say "installing$missing"
        # shellcheck disable=SC2086 # one word per package
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
    fi

    cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBUILD_TESTING=OFF -DMAROVINE_BUILD_BENCH=OFF \
        "-DMAROVINE_SPACE_HOME_ADDRESS=http://127.0.0.1:$port/space.html" >/dev/null
    cmake --build "$build_dir" --target marovine --parallel "$(nproc 2>/dev/null || echo 2)"

    MAROVINE_SCREENSHOT_UNDER_XVFB=1
    export MAROVINE_SCREENSHOT_UNDER_XVFB
    exec xvfb-run --auto-servernum --server-args="-screen 0 ${screen}x24 -nolisten tcp" \
        sh "$0" "$build_dir"
fi

# From here on under Xvfb, with a display of our own.
work=$(mktemp -d "${TMPDIR:-/tmp}/marovine-screenshot.XXXXXX")
server=""
program=""
cleanup() {
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The program writes nothing into the home folder, but a pristine one shows it; and closing it
# opens the maker's home page, which must not start a browser here.
mkdir -p "$work/home" "$work/bin" "$work/runtime"
chmod 700 "$work/runtime"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"

# Waits up to $2 seconds until the server's log holds the line $1.
wait_for_request() {
    tries=0
    until grep -q "$1" "$work/http.log" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -le $(($2 * 10)) ] || fail "the page never asked for $1"
        sleep 0.1
    done
}

python3 -u -m http.server "$port" --bind 127.0.0.1 --directory "$repo/docs/screenshot" \
    >"$work/http.log" 2>&1 &
server=$!
wait_for_request "Serving HTTP" 10

HOME=$work/home XDG_RUNTIME_DIR=$work/runtime PATH=$work/bin:$PATH "$build_dir/marovine" \
    >"$work/marovine.log" 2>&1 &
program=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$program" --name '^Marovine') ||
    fail "the main window did not appear; see the program's output: $(cat "$work/marovine.log")"
window=$(echo "$window" | head -n 1)
wait_for_request "GET /ready.txt" 60
say "page loaded in window $window"

# The first catalogue menu's title sits at the left end of the menu bar: choose its second item,
# which the page shows, then open the menu once more for the picture.
xdotool mousemove 40 10 click 1
sleep 0.5
xdotool key Down key Down key Return
wait_for_request "GET /added.txt" 30
xdotool mousemove 40 10 click 1
sleep 0.5
xdotool key Down key Down
# Let the engine and the menu finish painting.
sleep 1

mkdir -p "$(dirname "$output")"
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$work/screenshot.png"
mv "$work/screenshot.png" "$output"
say "wrote $output"

# Esc closes the open menu, the next leaves the menu bar, the third closes the window.
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.3
xdotool key Escape
tries=0
while kill -0 "$program" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -le 100 ] || break
    sleep 0.1
done
