// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screenpixels.h"

#include <QScreen>

QRect inScreenPixels(const QScreen *screen, const QRect &rect)
{
    const qreal scale = screen->devicePixelRatio();
    const QPoint corner = screen->geometry().topLeft();
    return { corner + (QPointF(rect.topLeft() - corner) * scale).toPoint(),
             (QSizeF(rect.size()) * scale).toSize() };
}

QRect fromScreenPixels(const QScreen *screen, const QRect &rect)
{
    const qreal scale = screen->devicePixelRatio();
    const QPoint corner = screen->geometry().topLeft();
    return { corner + (QPointF(rect.topLeft() - corner) / scale).toPoint(),
             (QSizeF(rect.size()) / scale).toSize() };
}

QPoint centredOn(const QRect &area, const QSize &outer)
{
    return area.topLeft()
            + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
}
