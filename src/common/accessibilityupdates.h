// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ACCESSIBILITYUPDATES_H
#define ACCESSIBILITYUPDATES_H

// After QApplication, once: what Qt tells assistive technologies (of the program's own windows
// and of the page alike) is mended on its way to the platform's bridge, or to the handler
// installed before:
// - of a password field they hear a "•" for each character typed or erased, never the
//   characters themselves;
// - a field that takes the keyboard is announced before its caret moves, so that a screen
//   reader names it.
void mendAccessibilityUpdates();

#endif // ACCESSIBILITYUPDATES_H
