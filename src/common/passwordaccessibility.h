// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PASSWORDACCESSIBILITY_H
#define PASSWORDACCESSIBILITY_H

// After QApplication, once: from here on what assistive technologies hear of a password field
// (of the program's own dialogs and of the page alike) is a "•" for each character typed or
// erased, never the characters themselves. Accessibility updates go on to the handler installed
// before, or to the platform's bridge.
void keepPasswordsFromAssistiveTechnology();

#endif // PASSWORDACCESSIBILITY_H
