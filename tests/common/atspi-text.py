#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Listens, as a screen reader does, to what one application tells of the text of its fields,
printing one JSON line for each event: text inserted or deleted (with the text the event
carries), the caret moved and the selection changed; each with what the field's text interface
then answers for its whole text and for its selection:
{"event", "role", "name", "states", "data", "text", "selected"}. A first line {"ready": true} says
the listener is in place. Runs until it is ended.

    atspi-text.py APP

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
        entry = {"event": event.type, "role": "", "name": "", "states": [],
                 "data": event.any_data if isinstance(event.any_data, str) else "",
                 "text": "", "selected": ""}
        try:
            source = event.source
            if source is None or source.getApplication().name != application:
                return
            entry["role"] = source.getRoleName()
            entry["name"] = source.name or ""
            entry["states"] = sorted(pyatspi.stateToString(s)
                                     for s in source.getState().getStates())
            text = source.queryText()
            entry["text"] = text.getText(0, -1)
            for index in range(text.getNSelections()):
                start, end = text.getSelection(index)
                entry["selected"] += text.getText(start, end)
        except Exception as error:  # the accessible may be gone already, or have no text
            entry["error"] = str(error)
        print(json.dumps(entry, ensure_ascii=False), flush=True)

    pyatspi.Registry.registerEventListener(on_event, "object:text-changed",
                                           "object:text-caret-moved",
                                           "object:text-selection-changed")
    print(json.dumps({"ready": True}), flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
