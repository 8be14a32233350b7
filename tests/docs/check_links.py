#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a relative link of README.md or docs/*.md names no file, or no heading there.

A link's `#part` is matched against the headings of the file it names as GitHub makes their
anchors: lower case, punctuation dropped, blanks turned into hyphens, a repeated one numbered.
Links to other sites are not followed (the tests have no internet), and code is not read.
"""

import pathlib
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")


def prose(text):
    """The lines outside fenced code blocks, with inline code taken out."""
    inside = False
    for line in text.splitlines():
        if FENCE.match(line):
            inside = not inside
            continue
        if not inside:
            yield re.sub(r"`[^`]*`", "", line)


def anchors(path):
    seen = {}
    found = set()
    inside = False
    for line in path.read_text(encoding="utf-8").splitlines():
        if FENCE.match(line):
            inside = not inside
            continue
        match = None if inside else HEADING.match(line)
        if not match:
            continue
        slug = re.sub(r"[^\w\- ]", "", match.group(2).strip().lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        found.add(slug if count == 0 else f"{slug}-{count}")
    return found


def faults_of(path, root):
    faults = []
    for line in prose(path.read_text(encoding="utf-8")):
        for target in LINK.findall(line):
            if re.match(r"[a-z][a-z0-9+.-]*:", target, re.I):
                continue
            name, _, part = target.partition("#")
            named = (path.parent / name).resolve() if name else path
            if not named.exists():
                faults.append(f"{path.relative_to(root)}: {target}: no such file")
            elif part and named.suffix == ".md" and part not in anchors(named):
                faults.append(f"{path.relative_to(root)}: {target}: no such heading")
    return faults


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    files = [root / "README.md", *sorted((root / "docs").glob("*.md"))]
    faults = [fault for path in files for fault in faults_of(path, root)]
    if faults:
        sys.exit("\n".join(faults))
    print(f"the links of {len(files)} files resolve")


if __name__ == "__main__":
    main()
