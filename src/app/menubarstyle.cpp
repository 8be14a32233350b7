// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "menubarstyle.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QWidget>

MenuBarStyle::MenuBarStyle(QObject *parent)
{
    // QProxyStyle() makes a base style of its own, of the same kind as the application's.
    setParent(parent);
}

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption *option,
                               QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // The bar has the focus only in keyboard mode; under the mouse the style's look stays.
    if (element == CE_MenuBarItem && item && widget && widget->hasFocus()
        && (item->state & State_Selected) && !(item->state & State_Sunken)
        && !drawsSelectionAlone(*item, widget)) {
        QStyleOptionMenuItem current = *item;
        current.state |= State_Sunken;
        QProxyStyle::drawControl(element, &current, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int MenuBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                              const QWidget *widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric == PM_MenuBarItemSpacing || metric == PM_MenuBarHMargin)
        return qMin(value, titleSpacing);
    return value;
}

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                     const QSize &size, const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // The text is drawn centred in its box, so a narrower box keeps it whole.
    if (type == CT_MenuBarItem && !size.isEmpty())
        result.setWidth(qMin(result.width(), size.width() + titlePadding));
    return result;
}

bool MenuBarStyle::drawsSelectionAlone(const QStyleOptionMenuItem &item,
                                       const QWidget *widget) const
{
    if (m_selectionShown < 0) {
        const auto draw = [&](QStyle::State state) {
            QStyleOptionMenuItem probe = item;
            probe.rect = QRect(QPoint(0, 0), item.rect.size());
            probe.state = state;
            QImage image(probe.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QProxyStyle::drawControl(CE_MenuBarItem, &probe, &painter, widget);
            return image;
        };
        const QStyle::State plain = (item.state & ~(State_Selected | State_Sunken));
        m_selectionShown = draw(plain) != draw(plain | State_Selected) ? 1 : 0;
    }
    return m_selectionShown == 1;
}
