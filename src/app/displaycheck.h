// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef DISPLAYCHECK_H
#define DISPLAYCHECK_H

#include <QString>

// Before QApplication: whether the window system Qt is going to open its windows on can be
// reached. Qt takes the platform QT_QPA_PLATFORM names, or else Wayland where the session is a
// Wayland one and then X11, and aborts when none can be opened. Empty when one can, or when the
// platform is one that needs no display (offscreen, VNC and their kind, and every platform off
// Linux); otherwise what is missing, as one line for the user.
QString missingDisplay();

// The line to print when the program cannot start, in the desktop's language as Qt's own words
// follow it: Chinese, the language of the program's own texts, on a Chinese desktop, English
// everywhere else (a line for a terminal or a session log, read by whoever looks into the
// failure).
QString startFailureLine(const QString &chinese, const QString &english);

#endif // DISPLAYCHECK_H
