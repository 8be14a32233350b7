#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints, as JSON, the accessible tree of one application as an assistive technology sees it.

    atspi-tree.py APP [--focus ROLE NAME]

Each node is {"role", "name", "description", "text", "extents", "states", "children"}; "text"
is the content of the text interface, where there is one, "extents" [x, y, width, height] on
the screen that of the component interface. With --focus the first node of that role and
name is given the focus through its component interface first (the answer is in "focused").
The accessibility bus is the one the session bus at DBUS_SESSION_BUS_ADDRESS names."""

import json
import sys

import pyatspi

MAX_NODES = 5000


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def extents_of(node):
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return None
    return [box.x, box.y, box.width, box.height]


def describe(node, budget):
    budget[0] -= 1
    states = node.getState()
    entry = {
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "text": text_of(node),
        "extents": extents_of(node),
        "states": sorted(pyatspi.stateToString(s) for s in states.getStates()),
        "children": [],
    }
    for index in range(node.childCount):
        if budget[0] <= 0:
            break
        child = node.getChildAtIndex(index)
        if child is not None:
            entry["children"].append(describe(child, budget))
    return entry


def find(node, role, name):
    if node.getRoleName() == role and (node.name or "") == name:
        return node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            found = find(child, role, name)
            if found is not None:
                return found
    return None


def main(argv):
    if len(argv) not in (2, 5) or (len(argv) == 5 and argv[2] != "--focus"):
        sys.stderr.write(__doc__)
        return 2
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [app for app in desktop if app is not None and app.name == argv[1]]
    if not apps:
        print(json.dumps({"found": False}))
        return 0
    app = apps[0]
    result = {"found": True}
    if len(argv) == 5:
        target = find(app, argv[3], argv[4])
        result["focused"] = bool(target is not None and target.queryComponent().grabFocus())
    result["tree"] = describe(app, [MAX_NODES])
    print(json.dumps(result, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
