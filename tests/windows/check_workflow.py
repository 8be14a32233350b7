#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when the Windows workflow and README.md's Windows section run different commands.

The workflow's command steps (`run:` lines) and the command block of the README's Windows
section must be the same lines in the same order, so that what CI runs on Windows is what a
Windows developer is told to run.
"""

import pathlib
import re
import sys


def readme_commands(readme):
    text = readme.read_text(encoding="utf-8")
    section = re.search(r"^### Windows\n(.*?)^##", text, re.S | re.M)
    if not section:
        sys.exit("README.md has no Windows section")
    block = re.search(r"^```bat\n(.*?)^```", section.group(1), re.S | re.M)
    if not block:
        sys.exit("README.md's Windows section has no command block")
    return [line.strip() for line in block.group(1).splitlines() if line.strip()]


def workflow_commands(workflow):
    commands = []
    for line in workflow.read_text(encoding="utf-8").splitlines():
        # An empty `run:` is the key of the steps' defaults, not a step.
        match = re.match(r"\s+run:\s*(\S.*)$", line)
        if match:
            if match.group(1).startswith(("|", ">")):
                sys.exit(f"{workflow}: a run step of more than one line: {line.strip()}")
            commands.append(match.group(1).strip())
    return commands


def main():
    root = pathlib.Path(sys.argv[1])
    readme = readme_commands(root / "README.md")
    workflow = workflow_commands(root / ".github" / "workflows" / "windows.yml")
    if readme != workflow:
        print("README.md's Windows commands:", *readme, sep="\n  ")
        print("the workflow's commands:", *workflow, sep="\n  ")
        sys.exit("the Windows workflow and README.md's Windows section have drifted apart")
    print(f"{len(readme)} commands alike")


if __name__ == "__main__":
    main()
