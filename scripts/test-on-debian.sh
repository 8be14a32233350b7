#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs `make test` (or another make target) of this clone inside a Debian root of another release,
# made once with debootstrap and kept between runs outside the clone:
#
#   scripts/test-on-debian.sh trixie          # Debian 13, Qt 6.8
#   scripts/test-on-debian.sh bookworm run    # Debian 12, any make target
#
# MAROVINE_DEBIAN_ROOTS is where the roots live (/var/tmp/marovine-roots), MAROVINE_DEBIAN_MIRROR
# the archive debootstrap takes them from (the one this machine's apt uses); JOBS and
# MAROVINE_TEST_JOBS go on to the build and the tests inside. The clone is bound
# into the root and builds into build-<release>/, so the host's build/ is left alone. Each run has
# mounts of its own, so runs of two clones can share a root at the same time.
set -eu

release=${1:?usage: $0 RELEASE [make target]}
target=${2:-test}
case $release in
*[!a-z0-9]* | "") echo "$0: not a release name: $release" >&2; exit 2 ;;
esac

if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=MAROVINE_DEBIAN_ROOTS,MAROVINE_DEBIAN_MIRROR,JOBS,MAROVINE_TEST_JOBS \
        "$0" "$@"
fi

source_dir=$(cd "$(dirname "$0")/.." && pwd)
roots=${MAROVINE_DEBIAN_ROOTS:-/var/tmp/marovine-roots}
root=$roots/$release
mkdir -p "$roots"

host_mirror() {
    # The first archive of the host's own sources, deb822 or one-line style.
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -r "$file" ] || continue
        uri=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' "$file" | grep -v security | head -n1)
        [ -n "$uri" ] && { echo "$uri"; return; }
    done
    if [ -r /etc/apt/sources.list ]; then
        uri=$(sed -n 's/^deb[[:space:]]\{1,\}\(\[[^]]*\][[:space:]]*\)\{0,1\}\([^[:space:]]*\).*/\2/p' \
            /etc/apt/sources.list | grep -v security | head -n1)
        [ -n "$uri" ] && { echo "$uri"; return; }
    fi
    echo "$0: no Debian archive in this machine's apt sources; set MAROVINE_DEBIAN_MIRROR" >&2
    exit 1
}

# One run makes the root; another waiting here finds it made.
(
    flock 9
    if [ ! -x "$root/usr/bin/apt-get" ]; then
        if ! command -v debootstrap >/dev/null 2>&1; then
            DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap
        fi
        mirror=${MAROVINE_DEBIAN_MIRROR:-$(host_mirror)}
        echo "Making a Debian $release root in $root"
        rm -rf "$root.partial"
        debootstrap --variant=minbase "$release" "$root.partial" "$mirror"
        mv "$root.partial" "$root"
    fi
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
) 9>"$roots/$release.lock"

inside=/work/clone-$(printf '%s' "$source_dir" | cksum | cut -d' ' -f1)

# In a mount namespace of its own: the mounts go with the run, however it ends. The root becomes
# the namespace's own root (pivot_root), not a chroot: the kernel lets no chrooted process make
# user namespaces, and without them the engine's renderers would stay in the host's user and
# process-id namespaces, and an ordinary user's engine would not start at all.
exec unshare --mount --propagation private sh -eu -c '
root=$1 source_dir=$2 inside=$3 release=$4 target=$5 lock=$6
# pivot_root takes a mount point: the root bound onto itself, in this namespace only.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
mkdir -p "$root$inside"
mount --bind "$source_dir" "$root$inside"
# The lock of the root, opened here for use inside.
exec 9>"$lock"
cd "$root"
# The old root goes on top of the new one, and is then taken off: only the new one is left.
pivot_root . .
umount -l .
cd /
# The packages once, under the lock: two runs must not both be in apt.
exec /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${JOBS:+JOBS=$JOBS} ${MAROVINE_TEST_JOBS:+MAROVINE_TEST_JOBS=$MAROVINE_TEST_JOBS} \
    sh -eu -c "cd \"\$1\" && flock 9 && ./scripts/install-deps.sh && flock -u 9 && exec 9>&- &&
        exec make \"\$2\" BUILD_DIR=\"build-\$3\"" \
    in-root "$inside" "$target" "$release"
' marovine-root "$root" "$source_dir" "$inside" "$release" "$target" "$roots/$release.lock"
