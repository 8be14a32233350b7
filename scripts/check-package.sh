#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of a build folder with cpack, installs it with dpkg -i, checks what it
# put in place and removes it again with dpkg -r, leaving the system as it was.
#   scripts/check-package.sh [build folder]
# Needs root for dpkg; otherwise, or when a tool is missing, it says why and exits 77 (skipped).
set -eu

skipped=77
build_dir=$(cd "${1:-build}" && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "check-package: skipped: installing a package with dpkg -i needs root"
    exit $skipped
fi
for tool in cpack dpkg dpkg-deb dpkg-query dpkg-shlibdeps flock; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "check-package: skipped: $tool is missing (scripts/install-deps.sh installs it)"
        exit $skipped
    fi
done
if [ ! -f "$build_dir/CPackConfig.cmake" ]; then
    echo "check-package: $build_dir is not a configured build folder" >&2
    exit 1
fi

fail() {
    echo "check-package: FAILED: $*" >&2
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/marovine-package.XXXXXX")
package=""
installed_by_us=no
cleanup() {
    if [ "$installed_by_us" = yes ]; then
        dpkg -r "$package" >/dev/null 2>&1 || echo "check-package: could not remove $package" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Other build folders on this machine run the same check: one package in dpkg's hands at a time.
exec 9>"${TMPDIR:-/tmp}/marovine-check-package.lock"
flock -w 600 9 || fail "another package check held the lock for 10 minutes"

# dpkg refuses at once while apt or another dpkg runs; wait for it a while.
dpkg_waiting() {
    tries=0
    while :; do
        if out=$(dpkg "$@" 2>&1); then
            return 0
        fi
        case $out in
            *"lock"*)
                tries=$((tries + 1))
                [ $tries -lt 120 ] || { echo "$out" >&2; return 1; }
                sleep 1 ;;
            *)
                echo "$out" >&2
                return 1 ;;
        esac
    done
}

status_of() {
    dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || echo not-installed
}

echo "check-package: cpack -G DEB in $build_dir"
if ! cpack -G DEB -B "$work" --config "$build_dir/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    # cpack first brings the build folder up to date; its output is in the folder removed below.
    preinstall=$work/_CPack_Packages/Linux/DEB/PreinstallOutput.log
    [ ! -f "$preinstall" ] || tail -n 40 "$preinstall" >&2
    fail "cpack could not build the package"
fi
set -- "$work"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    fail "cpack made no single .deb: $*"
fi
deb=$1
package=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "check-package: $(basename "$deb")"
echo "  Depends: $depends"
echo "  Recommends: $recommends"

case $depends in
    *libqt6webenginewidgets6*) ;;
    *) fail "Depends does not name the Qt WebEngine libraries the binary links: '$depends'" ;;
esac
case $depends in
    *qt6-qpa-plugins*) ;;
    *) fail "Depends does not name qt6-qpa-plugins, without which no window can open: '$depends'" ;;
esac
case ", $recommends," in
    *", fonts-noto-cjk"[,\ ]*) ;;
    *) fail "Recommends does not name fonts-noto-cjk: '$recommends'" ;;
esac

if [ "$(status_of "$package")" != not-installed ]; then
    echo "check-package: skipped: $package is already installed on this machine; left alone"
    exit $skipped
fi

# Files (not folders) the package ships, as absolute paths.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' >"$work/files"
[ -s "$work/files" ] || fail "the package holds no files"

installed_by_us=yes
dpkg_waiting -i "$deb" || fail "dpkg -i $deb"
[ "$(status_of "$package")" = installed ] || fail "$package is not installed after dpkg -i"

while IFS= read -r file; do
    [ -e "$file" ] || fail "$file is missing after dpkg -i"
done <"$work/files"

binary=/usr/bin/marovine
[ -x "$binary" ] || fail "$binary is not an installed program"
if ldd "$binary" | grep -q 'not found'; then
    ldd "$binary" >&2
    fail "$binary misses shared libraries although the package's dependencies are installed"
fi
desktop=$(grep '^/usr/share/applications/.*\.desktop$' "$work/files") ||
    fail "the package has no desktop entry"
metainfo=$(grep '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/files") ||
    fail "the package has no AppStream metadata"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || {
        cat "$work/appstream.log" >&2
        fail "appstreamcli validate $metainfo"
    }
fi
grep -q "<release version=\"$version\"" "$metainfo" ||
    fail "the package's version $version is not the release in $metainfo"

dpkg_waiting -r "$package" || fail "dpkg -r $package"
installed_by_us=no
[ "$(status_of "$package")" = not-installed ] ||
    fail "$package is left as '$(status_of "$package")' after dpkg -r"
while IFS= read -r file; do
    [ ! -e "$file" ] || fail "$file is left behind after dpkg -r"
done <"$work/files"

echo "check-package: $package $version installs and removes cleanly"
