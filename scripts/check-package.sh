#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of a build folder with cpack, installs it with dpkg into a throwaway
# root of its own (an empty dpkg database), checks what it put in place and removes it again there.
# The machine's own package database is never touched.
#   scripts/check-package.sh [build folder]
# Needs root or fakeroot for dpkg; otherwise, or when a tool is missing, it says why and exits 77
# (skipped).
set -eu

skipped=77
build_dir=$(cd "${1:-build}" && pwd)

as_root=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v fakeroot >/dev/null 2>&1; then
        echo "check-package: skipped: dpkg needs root, or fakeroot to stand in for it"
        exit $skipped
    fi
    as_root=fakeroot
fi
for tool in cpack dpkg dpkg-deb dpkg-query dpkg-shlibdeps lintian; do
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
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP

# The throwaway root: an empty dpkg database, nothing installed. The package's dependencies are
# this machine's (the build needed them), so dpkg is told not to look for them in the root.
root=$work/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
: >"$admin/status"
: >"$admin/available"
dpkg_root() {
    # The package has no maintainer scripts; none could run in an empty root.
    $as_root dpkg --root="$root" --log="$work/dpkg.log" --force-depends --force-script-chrootless \
        "$@"
}
status_of() {
    dpkg-query --admindir="$admin" -W -f='${db:Status-Status}' "$1" 2>/dev/null || echo not-installed
}
host_status() {
    dpkg-query -W -f='${db:Status-Status} ${Version}' "$1" 2>/dev/null || echo not-installed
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
case $depends in
    *qt6-wayland*) ;;
    *) fail "Depends does not name qt6-wayland, without which Qt aborts in a Wayland session: '$depends'" ;;
esac
# Without a font that has Chinese, every menu, the usage window and the notice are boxes.
case ", $depends," in
    *", fonts-noto-cjk |"*) ;;
    *) fail "Depends does not name a font with Chinese (fonts-noto-cjk or another): '$depends'" ;;
esac
case ", $recommends," in
    *", qt6-translations-l10n"[,\ ]*) ;;
    *) fail "Recommends does not name qt6-translations-l10n: '$recommends'" ;;
esac

# Debian's own check of a package: its errors and warnings are faults of ours; its tags of
# information and pedantic ones are not.
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log" >&2
    fail "lintian $(basename "$deb")"
fi

# What dpkg -i on this machine would have checked: each dependency is met by what is installed
# here (read from the machine's database, which nothing here writes to).
satisfied() {
    name=${1%% *}
    relation=$(printf '%s' "$1" | sed -n 's/^[^ ]* *(\([<>=]*\) *\([^)]*\))$/\1 \2/p')
    installed=$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$name" 2>/dev/null) || return 1
    case $installed in
        "installed "*) ;;
        *) return 1 ;;
    esac
    [ -n "$relation" ] || return 0
    op=${relation%% *}
    case $op in
        ">=") op=ge ;; "<=") op=le ;; "=") op=eq ;; ">>") op=gt ;; "<<") op=lt ;;
        *) return 1 ;;
    esac
    dpkg --compare-versions "${installed#installed }" "$op" "${relation#* }"
}
echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ *$//; /^$/d' >"$work/depends"
while IFS= read -r dependency; do
    echo "$dependency" | tr '|' '\n' | sed 's/^ *//; s/ *$//' >"$work/alternatives"
    met=no
    while IFS= read -r alternative; do
        if satisfied "$alternative"; then
            met=yes
            break
        fi
    done <"$work/alternatives"
    [ $met = yes ] || fail "the dependency '$dependency' is not met on this machine"
done <"$work/depends"

host_before=$(host_status "$package")

# Files (not folders) the package ships, as absolute paths.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' >"$work/files"
[ -s "$work/files" ] || fail "the package holds no files"

dpkg_root -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "dpkg -i $deb"; }
[ "$(status_of "$package")" = installed ] || fail "$package is not installed after dpkg -i"

while IFS= read -r file; do
    [ -e "$root$file" ] || fail "$file is missing after dpkg -i"
done <"$work/files"

binary=$root/usr/bin/marovine
[ -x "$binary" ] || fail "$binary is not an installed program"
if ldd "$binary" | grep -q 'not found'; then
    ldd "$binary" >&2
    fail "$binary misses shared libraries although the package's dependencies are installed here"
fi
desktop=$root$(grep '^/usr/share/applications/.*\.desktop$' "$work/files") ||
    fail "the package has no desktop entry"
metainfo=$root$(grep '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/files") ||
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

changelog=$root/usr/share/doc/$package/changelog.gz
[ -f "$changelog" ] || fail "the package has no /usr/share/doc/$package/changelog.gz"
[ "$(gzip -dc "$changelog" | head -n 1)" = "$package ($version) unstable; urgency=medium" ] ||
    fail "the first entry of $changelog is not version $version"
manual=$root/usr/share/man/man1/marovine.1.gz
[ -f "$manual" ] || fail "the package has no manual page /usr/share/man/man1/marovine.1.gz"

copyright=$root/usr/share/doc/$package/copyright
[ -f "$copyright" ] || fail "the package has no /usr/share/doc/$package/copyright"
[ "$(head -n 1 "$copyright")" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "$copyright is not in Debian's machine-readable format"

dpkg_root -r "$package" >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "dpkg -r $package"; }
[ "$(status_of "$package")" = not-installed ] ||
    fail "$package is left as '$(status_of "$package")' after dpkg -r"
while IFS= read -r file; do
    [ ! -e "$root$file" ] || fail "$file is left behind after dpkg -r"
done <"$work/files"
[ "$(host_status "$package")" = "$host_before" ] ||
    fail "this machine's own $package went from '$host_before' to '$(host_status "$package")'"

echo "check-package: $package $version installs and removes cleanly in a root of its own"
