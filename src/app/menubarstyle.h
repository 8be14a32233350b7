// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef MENUBARSTYLE_H
#define MENUBARSTYLE_H

#include <QProxyStyle>

QT_BEGIN_NAMESPACE
class QStyleOptionMenuItem;
QT_END_NAMESPACE

// The style in use, for the menu bar only, with one thing added: while the keyboard steps through
// the bar (after Alt, or after backing out of a menu with Esc) the current title is drawn the way
// the style draws an open title. QMenuBar marks that title selected, but some styles (Fusion
// among them) highlight a title only when its menu is open, so nothing would show where the next
// arrow key starts from. Styles that draw the selection of their own are left as they are.
// And the titles sit closer together than most styles put them: the ten captions are long, and
// at a large text size (1.5 times on a 1280 pixel wide screen) the last would otherwise go into
// the bar's overflow, where no one sees it.
class MenuBarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit MenuBarStyle(QObject *parent = nullptr);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;

    // At most this much room round a title's text, and between two titles.
    static constexpr int titlePadding = 6;
    static constexpr int titleSpacing = 2;

private:
    bool drawsSelectionAlone(const QStyleOptionMenuItem &item, const QWidget *widget) const;

    // Whether the base style shows a selected title that is not open; asked once.
    mutable int m_selectionShown = -1;
};

#endif // MENUBARSTYLE_H
