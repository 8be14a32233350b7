// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pagewindow.h"

#include "browser/addresstext.h"

#include <QMargins>

namespace {

// More than the usual title bar and borders; what is not needed stays free around the window.
constexpr QMargins frameRoom(12, 40, 12, 12);
constexpr QSize defaultSize(1024, 768);
constexpr QSize smallestSize(200, 150);

} // namespace

QRect placePageWindow(const QRect &requested, const QRect &available)
{
    const QRect room = available.marginsRemoved(frameRoom);
    if (room.isEmpty())
        return available;
    const QSize wanted = requested.isEmpty() ? defaultSize : requested.size();
    const QSize size = wanted.expandedTo(smallestSize).boundedTo(room.size());
    QRect placed(QPoint(), size);
    if (requested.isEmpty()) {
        placed.moveCenter(room.center());
    } else {
        placed.moveTopLeft(requested.topLeft());
        if (placed.right() > room.right())
            placed.moveRight(room.right());
        if (placed.bottom() > room.bottom())
            placed.moveBottom(room.bottom());
        if (placed.left() < room.left())
            placed.moveLeft(room.left());
        if (placed.top() < room.top())
            placed.moveTop(room.top());
    }
    return placed;
}

QString pageWindowCaption(const QString &title, const QUrl &url, const QUrl &opener,
                          const QUrl &origin)
{
    const QString scheme = url.scheme();
    const bool madeByOpener = scheme == u"data" || scheme == u"blob";
    // International hosts in their ASCII form, as in the menu bar's corner.
    QString host = siteHostOf(url, origin);
    if (host.isEmpty() && madeByOpener)
        host = opener.host(QUrl::EncodeUnicode);
    if (host.isEmpty()) {
        if (madeByOpener || scheme.isEmpty() || scheme == u"about")
            host = QStringLiteral("about:blank");
        else
            host = scheme + u':';
    }
    const QString shown = withoutBidiControls(title).simplified();
    if (shown.isEmpty() || shown == url.toString())
        return host;
    return host + QStringLiteral(" – ") + shown;
}
