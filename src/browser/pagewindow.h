// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PAGEWINDOW_H
#define PAGEWINDOW_H

#include <QRect>
#include <QString>
#include <QUrl>

// Rules for the windows pages open, so that none can pass for the program's own.

// The client rectangle a page window gets for the one it asked for (empty: no wish), inside the
// available area of the screen, with room left for the frame the window manager adds so that
// the title bar and its close box stay on the screen.
QRect placePageWindow(const QRect &requested, const QRect &available);

// "<title> – <host>": the host can hold neither a blank nor a slash, so no page can make this
// read like the main window's caption, which ends in a whole address.
QString pageWindowCaption(const QString &title, const QUrl &url);

#endif // PAGEWINDOW_H
