#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when an #include of src/ goes against the rooms' arrows or closes a circle.

A room is a folder of src/ (an inner room, such as browser/engine, is a folder inside another);
a unit is a header and its source (room/name). A file's "name.h" is its own room's,
"room/name.h" another's. An inner room is its outer room's own business: a room that may use
browser sees only the files directly in src/browser, its face. The drawing in README.md's
Development section shows the same arrows.
usage: check_rooms.py <src folder>
"""

import pathlib
import re
import sys

# Which rooms each room may use besides itself. src/main.cpp stands in a room of its own.
ARROWS = {
    "main": {"app"},
    "app": {"app/keys", "browser", "catalogue", "help", "common", "common/placement"},
    "app/keys": {"browser", "common"},
    "browser": {"common"},
    "browser/engine": {"browser", "browser/page", "browser/pagewindows", "browser/downloads",
                       "browser/policies", "browser/dialogs", "common"},
    "browser/pagewindows": {"browser", "browser/page", "browser/policies", "common"},
    "browser/downloads": {"browser/page", "browser/policies", "browser/dialogs", "common"},
    "browser/page": {"browser", "browser/policies", "browser/dialogs", "common"},
    "browser/policies": {"browser/windows", "common"},
    "browser/dialogs": {"browser/windows", "common"},
    "browser/windows": {"common"},
    "catalogue": {"common"},
    "help": {"common", "common/placement"},
    "common/placement": {"common"},
    "common": set(),
}
# Only these rooms talk to the engine: the face, the policies, the dialogs and the Windows pieces
# stay free of it, so that they can be tested without one.
ENGINE_ROOMS = {"browser/engine", "browser/page", "browser/pagewindows", "browser/downloads"}
ENGINE_HEADER = re.compile(r'#\s*include\s*<(QtWebEngine\w*/)?(QWebEngine\w*|qtwebengine\w*)(\.h)?>')
LOCAL_INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')


def room_of(rel):
    return "/".join(rel.parts[:-1]) or "main"


def main():
    src = pathlib.Path(sys.argv[1])
    faults = []
    edges = {}
    seen_rooms = set()
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(src)
        room = room_of(rel)
        unit = room + "/" + rel.stem
        if room not in ARROWS:
            faults.append(f"{path}: room {room} is not in the drawing")
            continue
        seen_rooms.add(room)
        text = path.read_text(encoding="utf-8")
        if room not in ENGINE_ROOMS and ENGINE_HEADER.search(text):
            faults.append(f"{path}: includes a Qt WebEngine header outside "
                          + ", ".join(sorted(ENGINE_ROOMS)))
        for included in LOCAL_INCLUDE.findall(text):
            if included.endswith(".moc"):
                continue
            inc = pathlib.PurePosixPath(included)
            target_room = room if len(inc.parts) == 1 else str(inc.parent)
            target_unit = target_room + "/" + inc.stem
            if target_room != room and target_room not in ARROWS[room]:
                outer = next((r for r in ARROWS[room] | {room}
                              if target_room.startswith(r + "/")), None)
                why = f" ({target_room} is inside {outer}; use its face)" if outer else ""
                faults.append(f"{path}: {room} may not include {included}{why}")
            if target_unit != unit:
                edges.setdefault(unit, set()).add(target_unit)

    # In the whole tree (the one with main.cpp), a drawing that names a room no longer there has
    # been left behind by a move.
    whole = (src / "main.cpp").exists()
    for room in sorted(set(ARROWS) - seen_rooms if whole else ()):
        faults.append(f"room {room} is in the drawing but has no files")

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
