// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sitecorner.h"

#include <QAction>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace {

// Room between the last title and the corner, so that the two never touch.
constexpr int gap = 12;

} // namespace

SiteCorner::SiteCorner(QMenuBar *bar) : QLabel(bar), m_bar(bar)
{
    setObjectName(QStringLiteral("siteCorner"));
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMargin(4);
    setAccessibleDescription(QStringLiteral("当前网页所在的网站"));
    bar->setCornerWidget(this, Qt::TopRightCorner);
}

void SiteCorner::setSite(const QString &site)
{
    if (site == m_site)
        return;
    m_site = site;
    // The label's own text is the whole site: a screen reader reads it, and the tooltip shows
    // it where the corner has had to elide it.
    setText(site);
    setToolTip(site);
    // The bar lays out its corner only when it is shown or the bar changes size.
    if (isVisible()) {
        hide();
        show();
    }
}

int SiteCorner::titlesEnd(const QMenuBar *bar)
{
    // The bar's own layout of its titles (QMenuBar's calcActionRects in Qt 6.4 and 6.8): each
    // title as wide as the style makes its text, one spacing before each.
    const QStyle *style = bar->style();
    const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, bar);
    const int margin = style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, bar);
    const int frame = style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, bar);
    const QFontMetrics metrics = bar->fontMetrics();
    int end = frame + margin;
    const QList<QAction *> actions = bar->actions();
    for (const QAction *action : actions) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        QStyleOptionMenuItem option;
        option.initFrom(bar);
        option.state = QStyle::State_Enabled;
        option.fontMetrics = metrics;
        option.menuRect = bar->rect();
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.checkType = QStyleOptionMenuItem::NotCheckable;
        option.text = action->text();
        const QSize text = metrics.size(Qt::TextShowMnemonic, action->text());
        end += spacing
                + style->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, bar).width();
    }
    return end;
}

int SiteCorner::room() const
{
    const int frame = m_bar->style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, m_bar);
    const int margin = m_bar->style()->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, m_bar);
    return qMax(0, m_bar->width() - frame - margin - gap - titlesEnd(m_bar));
}

int SiteCorner::titleHeight() const
{
    // As tall as a title, so that the text stands on the titles' line.
    QStyleOptionMenuItem option;
    option.initFrom(m_bar);
    option.fontMetrics = m_bar->fontMetrics();
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = QStringLiteral("x");
    const QSize text(1, m_bar->fontMetrics().height());
    return m_bar->style()->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, m_bar).height();
}

QSize SiteCorner::sizeHint() const
{
    const int wanted = fontMetrics().horizontalAdvance(m_site) + 2 * margin() + 2;
    return { qMin(wanted, room()), titleHeight() };
}

QSize SiteCorner::minimumSizeHint() const
{
    return { 0, titleHeight() };
}

void SiteCorner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), 0, -margin(), 0);
    const QString shown = fontMetrics().elidedText(m_site, Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}
