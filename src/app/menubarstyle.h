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
class MenuBarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit MenuBarStyle(QObject *parent = nullptr);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

private:
    bool drawsSelectionAlone(const QStyleOptionMenuItem &item, const QWidget *widget) const;

    // Whether the base style shows a selected title that is not open; asked once.
    mutable int m_selectionShown = -1;
};

#endif // MENUBARSTYLE_H
