// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screenpixels.h"

#include <QScreen>

QRect inScreenPixels(const QRect &rect, const QPoint &screenCorner, qreal scale)
{
    return { screenCorner + (QPointF(rect.topLeft() - screenCorner) * scale).toPoint(),
             (QSizeF(rect.size()) * scale).toSize() };
}

QRect fromScreenPixels(const QRect &rect, const QPoint &screenCorner, qreal scale)
{
    return { screenCorner + (QPointF(rect.topLeft() - screenCorner) / scale).toPoint(),
             (QSizeF(rect.size()) / scale).toSize() };
}

QRect inScreenPixels(const QScreen *screen, const QRect &rect)
{
    return inScreenPixels(rect, screen->geometry().topLeft(), screen->devicePixelRatio());
}

QRect fromScreenPixels(const QScreen *screen, const QRect &rect)
{
    return fromScreenPixels(rect, screen->geometry().topLeft(), screen->devicePixelRatio());
}

QPoint centredOn(const QRect &area, const QSize &outer)
{
    return area.topLeft()
            + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
}
