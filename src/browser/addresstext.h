// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ADDRESSTEXT_H
#define ADDRESSTEXT_H

#include <QString>
#include <QUrl>

// How the program writes a page's address and title wherever the user reads them: the menu bar's
// corner, the bubble over the page, a page window's address line and caption.

// The text without the controls that reorder what follows them (U+202A to U+202E, U+2066 to
// U+2069): with them a title could show its text backwards, and push the host out of sight.
QString withoutBidiControls(QString text);

// The site of the address, as the user needs it to tell one from another: the host (an
// international one in its ASCII form), with its port when it has one, and the scheme in front
// where it is not https ("http://127.0.0.1:8080", "qzone.qq.com"). Without a host, the scheme
// ("data:", "about:blank").
QString siteOf(const QUrl &address);

// The whole address, readable (percent escapes decoded where that is safe).
QString readableAddress(const QUrl &address);

#endif // ADDRESSTEXT_H
