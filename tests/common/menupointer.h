// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef MENUPOINTER_H
#define MENUPOINTER_H

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QWindow>

// Clicks an entry of an open drop-down the way a hand does: the pointer comes onto the entry
// first, then presses there. Newer menus take no click from a pointer they have not seen move in,
// and the first move can reach a menu before it has taken the pointer; so the pointer keeps
// moving, a pixel to and fro, until the entry is the active one. Through the window system layer,
// so that what blocks real input blocks this too. False when the entry never became active.
inline bool clickMenuEntry(QMenu *menu, QAction *entry)
{
    if (!menu || !entry || !QTest::qWaitForWindowExposed(menu))
        return false;
    const QRect geometry = menu->actionGeometry(entry);
    if (!geometry.isValid())
        return false;
    const QPoint at = geometry.center();
    int step = 0;
    const bool active = QTest::qWaitFor([&] {
        QTest::mouseMove(menu->windowHandle(), at + QPoint(step++ % 2, 0));
        return menu->activeAction() == entry;
    });
    if (!active)
        return false;
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, at + QPoint((step - 1) % 2, 0));
    return true;
}

#endif // MENUPOINTER_H
