// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pagewindow.h"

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

QString pageWindowCaption(const QString &title, const QUrl &url)
{
    QString host = url.host();
    if (host.isEmpty())
        host = url.scheme().isEmpty() ? QStringLiteral("about:blank") : url.scheme() + u':';
    const QString shown = title.simplified();
    if (shown.isEmpty() || shown == url.toString())
        return host;
    return shown + QStringLiteral(" – ") + host;
}
