#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Follows the focus of one application as a screen reader does, printing one JSON line for each
accessible that gains it, and for each window that becomes active (a screen reader announces
that window, and what has the focus inside it only when told after):
{"event", "role", "name", "states"}, where "event" is "focus" or "window". A first line
{"ready": true} says the listener is in place. Runs until it is ended.

    atspi-focus.py APP

The accessibility bus is the one the session bus at DBUS_SESSION_BUS_ADDRESS names."""

import json
import sys

import pyatspi


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    application = argv[1]

    def on_event(event):
        # What a screen reader announces: the accessible whose focused state was set, or the
        # window that became active.
        window = event.type.startswith("window:")
        if not window and not event.detail1:
            return
        try:
            source = event.source
            if source is None or source.getApplication().name != application:
                return
            entry = {
                "event": "window" if window else "focus",
                "role": source.getRoleName(),
                "name": source.name or "",
                "states": sorted(pyatspi.stateToString(s)
                                 for s in source.getState().getStates()),
            }
        except Exception as error:  # the accessible may be gone already
            entry = {"event": "window" if window else "focus", "role": "", "name": "",
                     "states": [], "error": str(error)}
        print(json.dumps(entry, ensure_ascii=False), flush=True)

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused",
                                           "window:activate")
    print(json.dumps({"ready": True}), flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
