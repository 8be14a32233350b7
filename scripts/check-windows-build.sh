#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# check-windows-build.sh <build folder>
#
# Compiles every source of src/, of the portable and Windows-only tests and of the benchmarks
# (a Windows build makes them too) for 64-bit Windows with Debian's mingw-w64 and this machine's
# Qt headers, syntax only (-fsyntax-only), with the flags of the Linux build in <build folder>
# (its compile_commands.json and windows-check-sources.txt). The program's Windows resource goes
# through windres as well.
# It fails on any compile error: code under Q_OS_WIN that does not compile, POSIX or X11 calls
# without a guard, includes that only Linux brings in.
#
# The Qt headers are Linux's: scripts/windows-check/ is the one overlay, found before them. It
# turns off what a Windows Qt does not have (the xcb feature), and stands in for the two
# Windows-only headers that Debian 13 leaves out (qt_windows.h, qwindowdefs_win.h); each file
# says why.
#
# What it cannot catch, which only the Windows workflow (.github/workflows/windows.yml) does:
# - MSVC's own diagnostics and dialect (/W4, /permissive-, its standard library); this is GCC;
# - linking: a Win32 call whose library is not linked (shlwapi, user32) compiles here;
# - Qt features that a Windows Qt configures otherwise than Debian's, except xcb, and moc output,
#   which is the Linux build's;
# - the CMake side: WIN32 branches, CPack's ZIP and WiX generators, Qt's deploy script;
# - anything at run time: window rectangles, DWM's borders, the registry, the engine.
set -eu

build=${1:?usage: $0 <build folder>}
root=$(cd "$(dirname "$0")/.." && pwd)
compiler=""
for candidate in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
    if command -v "$candidate" >/dev/null 2>&1; then
        compiler=$candidate
        break
    fi
done
if [ -z "$compiler" ]; then
    echo "check-windows-build: mingw-w64 is missing (g++-mingw-w64-x86-64; scripts/install-deps.sh installs it)" >&2
    exit 1
fi
for needed in compile_commands.json windows-check-sources.txt packaging/windows/marovine.rc; do
    if [ ! -f "$build/$needed" ]; then
        echo "check-windows-build: $build/$needed is missing: configure the build first" >&2
        exit 1
    fi
done

x86_64-w64-mingw32-windres -I "$root/packaging/windows" "$build/packaging/windows/marovine.rc" \
    -O coff -o /dev/null

exec python3 - "$compiler" "$root" "$build" <<'PYTHON'
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

compiler, root, build = sys.argv[1:4]
root = os.path.realpath(root)
build = os.path.realpath(build)
overlay = os.path.join(root, "scripts", "windows-check")

with open(os.path.join(build, "compile_commands.json")) as f:
    entries = {os.path.realpath(e["file"]): e for e in json.load(f)}
with open(os.path.join(build, "windows-check-sources.txt")) as f:
    listed = [os.path.realpath(line.strip()) for line in f if line.strip()]

# Every source of src/ and bench/, with the moc output of their headers, and the listed tests.
folders = tuple(os.path.join(top, room) + os.sep for top in (root, build) for room in ("src", "bench"))
files = sorted(p for p in entries if p.startswith(folders)) + listed
# A Windows-only source has no Linux build of its own; it takes the flags of a test that has.
reference = entries.get(os.path.join(root, "tests", "app", "tst_mainwindow.cpp"))
linux_mkspec = os.sep + os.path.join("mkspecs", "linux-g++")


def command_for(path):
    entry = entries.get(path, reference)
    if entry is None:
        return None, None
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    flags = []
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-fPIC", "-MD", "-MMD") or arg == entry["file"]:
            continue
        if arg.endswith(linux_mkspec):
            arg = arg[: -len(linux_mkspec)] + os.sep + os.path.join("mkspecs", "win32-g++")
        flags.append(arg)
    return [compiler, "-fsyntax-only", "-I" + overlay] + flags + [path], entry["directory"]


def check(path):
    command, directory = command_for(path)
    if command is None:
        return path, 1, "no compile flags found for it in compile_commands.json\n"
    result = subprocess.run(command, cwd=directory, capture_output=True, text=True)
    return path, result.returncode, result.stderr


jobs = min(6, os.cpu_count() or 1)
failed = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for path, code, output in pool.map(check, files):
        name = os.path.relpath(path, root) if path.startswith(root) else path
        if code != 0:
            failed += 1
            print(f"FAIL {name}")
        if output:
            sys.stdout.write(output)
print(f"check-windows-build: {len(files) - failed} of {len(files)} sources compile for Windows")
sys.exit(1 if failed else 0)
PYTHON
