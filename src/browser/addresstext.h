// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ADDRESSTEXT_H
#define ADDRESSTEXT_H

#include <QString>
#include <QUrl>

QT_BEGIN_NAMESPACE
class QFontMetrics;
QT_END_NAMESPACE

// How the program writes a page's address and title wherever the user reads them: the menu bar's
// corner, the bubble over the page, a page window's address line and caption.
//
// Where an address does not name the site the document comes from, origin does: an about:blank
// document takes the origin of the page that made or wrote it, which only the engine knows, and
// a fragment a page puts after "about:blank" names nothing. A blob: address carries its origin
// inside it.

// The text without the controls that reorder what follows them (U+202A to U+202E, U+2066 to
// U+2069): with them a title could show its text backwards, and push the host out of sight.
QString withoutBidiControls(QString text);

// The site of the address, as the user needs it to tell one from another: the host (an
// international one in its ASCII form), with its port when it has one, and the scheme in front
// where it is not https ("http://127.0.0.1:8080", "qzone.qq.com"). A blob: address shows the
// origin inside it ("blob:https://qzone.qq.com"), an about:blank document its origin's site.
// Without a host, the scheme ("data:", "about:blank").
QString siteOf(const QUrl &address, const QUrl &origin = QUrl());

// The host siteOf() names, in its ASCII form; empty when it names none.
QString siteHostOf(const QUrl &address, const QUrl &origin = QUrl());

// The whole address, readable (percent escapes decoded where that is safe), without the user
// name and password a link may carry before its host: "https://qzone.qq.com@evil.example/"
// reads as the evil.example address it is. An about:blank document a page wrote is named by
// that page's origin.
QString readableAddress(const QUrl &address, const QUrl &origin = QUrl());

// The part of the host its owner registered, the one a site cannot choose for another's:
// "qq.com" for "user.qzone.qq.com", "example.co.uk" for "a.b.example.co.uk" (from the public
// suffix list Qt carries). The host itself for an address, a name of one label, or one that is
// a public suffix.
QString registrableDomain(const QString &host);

// text (an address or a site, which names host) shortened to width as metrics draws it, the
// registrable domain of the host and its port kept whole: the path goes first, at the right,
// then the start of the host, then the scheme. "qzone.qq.com.<long>.example" shortens to
// "…qq.com.<…>.example", never to "qzone.qq.com.…". Only a registrable domain wider than
// width on its own is shortened in its middle.
QString fittedAddress(const QString &text, const QString &host, const QFontMetrics &metrics,
                      int width);

#endif // ADDRESSTEXT_H
