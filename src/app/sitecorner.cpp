// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sitecorner.h"

#include "browser/addresstext.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace {

// Room between the last title and the corner, so that the two never touch.
constexpr int gap = 12;
// The least room on the titles' line worth showing a site in, in average characters: less
// would show little more than an ellipsis.
constexpr int fewestCharacters = 16;

} // namespace

SiteCorner::SiteCorner(QMenuBar *bar) : QLabel(bar->parentWidget()), m_bar(bar)
{
    setObjectName(QStringLiteral("siteCorner"));
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMargin(4);
    setAccessibleDescription(QStringLiteral("当前网页所在的网站"));
    bar->installEventFilter(this);
    place();
}

void SiteCorner::setAddress(const QUrl &address, const QUrl &origin)
{
    const QString site = siteOf(address, origin);
    m_host = siteHostOf(address, origin);
    if (site == m_site)
        return;
    m_site = site;
    // The label's own text is the whole site: a screen reader reads it, and the tooltip shows
    // it where the corner has had to shorten it.
    setText(site);
    setToolTip(site);
    place();
    update();
}

QString SiteCorner::shownSite() const
{
    const QRect area = contentsRect().adjusted(margin(), 0, -margin(), 0);
    return fittedAddress(m_site, m_host, fontMetrics(), area.width());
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

void SiteCorner::place()
{
    if (!m_bar || m_placing)
        return;
    // Moving the bar's minimum height lays the window out again, which comes back here.
    m_placing = true;
    const QStyle *style = m_bar->style();
    const int edge = style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, m_bar)
            + style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, m_bar);
    const QFontMetrics metrics = fontMetrics();
    const int chrome = 2 * margin() + 2;
    const int wanted = metrics.horizontalAdvance(m_site) + chrome;
    const int room = qMax(0, m_bar->width() - edge - gap - titlesEnd(m_bar));
    const int least = qMin(wanted, metrics.averageCharWidth() * fewestCharacters + chrome);
    const int line = titleHeight();

    m_ownLine = room < least;
    QRect placed;
    if (!m_ownLine) {
        m_bar->setMinimumHeight(0);
        const int width = qMin(wanted, room);
        placed = QRect(m_bar->width() - edge - width, 0, width, line);
    } else {
        // Under the titles, the bar made taller for it; the page below moves down by that line.
        const int titles = m_bar->heightForWidth(m_bar->width());
        m_bar->setMinimumHeight(qMax(titles, line) + line);
        const int width = qMin(wanted, m_bar->width() - 2 * edge);
        placed = QRect(m_bar->width() - edge - width, qMax(titles, line), width, line);
    }
    setGeometry(placed.translated(m_bar->geometry().topLeft()));
    setVisible(m_bar->isVisible() && !m_site.isEmpty());
    raise();
    m_placing = false;
}

bool SiteCorner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
        case QEvent::ActionRemoved:
            place();
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

void SiteCorner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), 0, -margin(), 0);
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shownSite(),
                          foregroundRole());
}
