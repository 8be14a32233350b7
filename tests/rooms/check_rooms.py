#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when an #include of src/ goes against the rooms' arrows or closes a circle.

A unit is a header and its source (room/name); a file's "name.h" is its own room's, "room/name.h"
another's. The drawing in README.md's Development section shows the same arrows.
"""

import pathlib
import re
import sys

# Which rooms each room may use besides itself. src/main.cpp stands in a room of its own.
ARROWS = {
    "main": {"app"},
    "app": {"browser", "catalogue", "help", "common"},
    "browser": {"common"},
    "catalogue": {"common"},
    "help": {"common"},
    "common": set(),
}
# Only the browser room talks to the engine.
ENGINE_HEADER = re.compile(r'#\s*include\s*<(QtWebEngine\w*/)?QWebEngine\w*(\.h)?>')
LOCAL_INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')


def room_and_unit(src, path):
    rel = path.relative_to(src)
    if len(rel.parts) == 1:
        return "main", "main/" + rel.stem
    return rel.parts[0], rel.parts[0] + "/" + rel.stem


def main():
    src = pathlib.Path(sys.argv[1])
    faults = []
    edges = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        room, unit = room_and_unit(src, path)
        if room not in ARROWS:
            faults.append(f"{path}: room {room} is not in the drawing")
            continue
        text = path.read_text(encoding="utf-8")
        if room != "browser" and ENGINE_HEADER.search(text):
            faults.append(f"{path}: includes a Qt WebEngine header outside src/browser")
        for included in LOCAL_INCLUDE.findall(text):
            if included.endswith(".moc"):
                continue
            parts = included.split("/")
            if len(parts) == 1:
                target_room, target_unit = room, room + "/" + pathlib.Path(included).stem
            else:
                target_room = parts[0]
                target_unit = target_room + "/" + pathlib.Path(parts[-1]).stem
            if target_room != room and target_room not in ARROWS[room]:
                faults.append(f"{path}: {room} may not include {included}")
            if target_unit != unit:
                edges.setdefault(unit, set()).add(target_unit)

    # A circle among units, whichever rooms it runs through.
    state = {}
    stack = []

    def visit(unit):
        state[unit] = "open"
        stack.append(unit)
        for nxt in sorted(edges.get(unit, ())):
            if state.get(nxt) == "open":
                circle = stack[stack.index(nxt):] + [nxt]
                faults.append("units include each other: " + " -> ".join(circle))
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[unit] = "done"

    for unit in sorted(edges):
        if unit not in state:
            visit(unit)

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
