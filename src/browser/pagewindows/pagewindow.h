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

// "<host> – <title>": the caption begins with the host, which can hold neither a blank nor a
// bar, so no page can make it read like the main window's "Marovine | …", even where a taskbar
// shows only the beginning. The title loses the controls that could turn it round. The host is
// that of the site the document comes from: the one inside a blob: address, origin's for an
// about:blank document a page wrote (see addresstext.h). A data: page has none: the host of
// opener, the page that opened it, stands there.
QString pageWindowCaption(const QString &title, const QUrl &url, const QUrl &opener = QUrl(),
                          const QUrl &origin = QUrl());

#endif // PAGEWINDOW_H
