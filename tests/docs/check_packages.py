#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when the README's quick start does not name a package scripts/install-deps.sh installs.

Each package of the script's run list must be named (in backticks) in the README's `make run`
item, and each of its test list, on either release, in the `make test` item, so that a reader
knows what each command puts on the machine.
"""

import pathlib
import re
import sys


def packages(script):
    """The run list and the test list, the lines a release adds to the test list included."""
    lists = {"run": set(), "test": set()}
    for name, value in re.findall(r"\b(run|test)_packages=\"([^\"]*)\"", script):
        lists[name].update(word for word in value.split() if not word.startswith("$"))
    return lists


def named(readme, command):
    section = re.search(r"^## Quick start.*?(?=^## )", readme, re.S | re.M)
    if not section:
        sys.exit("README.md has no quick start")
    item = re.search(r"^- `make " + command + r"`(.*?)(?=^- |^\S|\Z)", section.group(0),
                     re.S | re.M)
    if not item:
        sys.exit(f"README.md's quick start has no item for make {command}")
    return set(re.findall(r"`([^`]+)`", item.group(1)))


def main():
    root = pathlib.Path(sys.argv[1])
    lists = packages((root / "scripts" / "install-deps.sh").read_text(encoding="utf-8"))
    readme = (root / "README.md").read_text(encoding="utf-8")
    if not lists["run"] or not lists["test"]:
        sys.exit("scripts/install-deps.sh: no run_packages or test_packages list found")
    faults = [f"make {command} installs {package}, which README.md's quick start does not name there"
              for command in ("run", "test")
              for package in sorted(lists[command] - named(readme, command))]
    if faults:
        sys.exit("\n".join(faults))
    print(f"{len(lists['run'])} run and {len(lists['test'])} test packages named")


if __name__ == "__main__":
    main()
