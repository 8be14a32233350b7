// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef MENUBARKEYBOARD_H
#define MENUBARKEYBOARD_H

#include <QObject>

#include <functional>

QT_BEGIN_NAMESPACE
class QKeyEvent;
class QMainWindow;
class QMenu;
QT_END_NAMESPACE

// A window's menu bar under the keyboard, as a desktop's menu bars are: Alt alone and F10 put it
// there once, whatever copies of that Alt reach the window; Esc backs out of the "»" as out of a
// title; and a bar left with the keyboard and no title current gives it back.
class MenuBarKeyboard : public QObject
{
    Q_OBJECT

public:
    // Watches every key of the application for window. The window deletes this before its own
    // widgets go: events still come while they are destroyed, and would find the bar gone.
    // giveBack puts the keyboard where the window's content takes it.
    explicit MenuBarKeyboard(QMainWindow *window, std::function<void()> giveBack);

    // The bar under the keyboard, as after Alt alone.
    void enter();
    // Whether the bar steps through its titles under the keyboard.
    bool underKeyboard() const;
    // Whether a key sent to watched is the window's own: sent to one of its widgets, and not to
    // the bar while it steps through its titles (there Esc leaves the menus, as a menu loop
    // would).
    bool isWindowKey(const QObject *watched) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The menu of the bar's "»", where the titles that do not fit go; none while all fit.
    QMenu *overflowMenu() const;
    // Whether a ShortcutOverride is a second one for an Alt the bar has had already.
    bool isCopyOfAlt(const QObject *watched, const QKeyEvent *event);
    // A bar left with the keyboard and no title current gives it back. Looked at once a menu
    // has closed or a key has gone to the bar.
    void scheduleKeyboardCheck();
    void takeKeyboardFromIdleBar();

    QMainWindow *m_window;
    std::function<void()> m_giveBack;
    // An Alt alone that the window system has just offered to a window: its ShortcutOverride
    // is on its way to the bar.
    bool m_altOffered = false;
    bool m_keyboardCheckScheduled = false;
};

#endif // MENUBARKEYBOARD_H
