#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs Debian's Orca (/usr/bin/orca) for a test, with two changes to its launcher only:

- its debug output (--debug-file) is written line by line, so that what it speaks can be read
  while it runs (the launcher opens the file with the default, block-sized buffer);
- it starts even though another Orca of the same user runs on the machine: the launcher looks for
  one with pgrep across the whole machine, and the tests run several at once, each Orca on a
  display, session bus and accessibility bus of its own.

    orca-run.py [ORCA OPTIONS...]

Everything else is Orca's own."""

import builtins
import sys
import types

LAUNCHER = "/usr/bin/orca"


def main(argv):
    with builtins.open(LAUNCHER, encoding="utf-8") as source:
        code = compile(source.read(), LAUNCHER, "exec")
    launcher = types.ModuleType("orca_launcher")
    launcher.__file__ = LAUNCHER
    exec(code, launcher.__dict__)

    def line_buffered_open(file, mode="r", *args, **kwargs):
        if "w" in mode and not args and "buffering" not in kwargs:
            kwargs["buffering"] = 1
        return builtins.open(file, mode, *args, **kwargs)

    # The launcher's own global names, looked up before the builtins when main() runs.
    launcher.open = line_buffered_open
    launcher.otherOrcas = lambda: []
    sys.argv = [LAUNCHER] + argv[1:]
    return launcher.main()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
