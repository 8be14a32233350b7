#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs `reuse lint` on the project's own files, whatever else lies in the source folder.

reuse leaves out what git ignores only in a git checkout; without git (a source archive, a Debian
root without it) it would read every build folder inside the source folder as well. So the files
are listed here (by git when it can, else by the patterns of .gitignore) and linted in a copy.
usage: lint.py <reuse> <source folder>
"""

import fnmatch
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile


def git_files(root):
    try:
        out = subprocess.run(
            ["git", "-C", str(root), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            capture_output=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    return [name for name in out.decode("utf-8").split("\0") if name]


def ignored(relative, is_dir, patterns):
    for pattern in patterns:
        anchored = pattern.startswith("/")
        dir_only = pattern.endswith("/")
        glob = pattern.strip("/")
        if dir_only and not is_dir:
            continue
        if anchored:
            if "/" not in relative and fnmatch.fnmatch(relative, glob):
                return True
        elif fnmatch.fnmatch(os.path.basename(relative), glob):
            return True
    return False


def walked_files(root):
    patterns = []
    gitignore = root / ".gitignore"
    if gitignore.exists():
        for line in gitignore.read_text(encoding="utf-8").splitlines():
            line = line.strip()
            if line and not line.startswith("#"):
                patterns.append(line)
    files = []
    for folder, dirs, names in os.walk(root):
        here = pathlib.Path(folder).relative_to(root)
        dirs[:] = [d for d in dirs if d != ".git"
                   and not ignored((here / d).as_posix(), True, patterns)]
        files += [(here / n).as_posix() for n in names
                  if not ignored((here / n).as_posix(), False, patterns)]
    return files


def main():
    reuse, root = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
    files = git_files(root)
    if files is None:
        files = walked_files(root)
    with tempfile.TemporaryDirectory(prefix="marovine-reuse.") as copy:
        for name in files:
            source = root / name
            if not source.is_file():
                continue
            target = pathlib.Path(copy) / name
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, target)
        return subprocess.run([reuse, "--root", copy, "lint"]).returncode


if __name__ == "__main__":
    sys.exit(main())
