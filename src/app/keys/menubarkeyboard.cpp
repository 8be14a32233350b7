// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "menubarkeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <utility>

namespace {

// A key alone: Shift, Ctrl and Alt count, the keypad does not.
bool alone(const QKeyEvent *event)
{
    return !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// Alt (or Meta) alone, as the menu bar takes it to go under the keyboard on its release.
bool isLoneAlt(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta)
            && !(event->modifiers() & ~(Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier));
}

} // namespace

MenuBarKeyboard::MenuBarKeyboard(QMainWindow *window, std::function<void()> giveBack)
    : m_window(window), m_giveBack(std::move(giveBack))
{
    qApp->installEventFilter(this);
}

void MenuBarKeyboard::enter()
{
    // F10 does what Alt alone does, and Qt has no call for it: the bar takes the keyboard when
    // the window sees Alt go down and up with nothing in between, and gives it back to where it
    // was. (A key event of Alt itself holds the modifiers from before it, so none here.)
    m_altOffered = true;
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(m_window, &release);
}

bool MenuBarKeyboard::underKeyboard() const
{
    // Under the keyboard the bar has the window's focus and a current title, from the first Alt
    // to the last Esc. (The window's focus, not the application's: a window that is not active
    // still takes keys where the window system gives them, as it does with no window manager.)
    return m_window->focusWidget() == m_window->menuBar() && m_window->menuBar()->activeAction();
}

bool MenuBarKeyboard::isWindowKey(const QObject *watched) const
{
    if (!watched->isWidgetType())
        return false;
    const auto *target = static_cast<const QWidget *>(watched);
    if (target != m_window && !m_window->isAncestorOf(target))
        return false;
    // A bar left with the keyboard and no title is not stepping.
    return !(target == m_window->menuBar() && underKeyboard());
}

QMenu *MenuBarKeyboard::overflowMenu() const
{
    const auto *button = m_window->menuBar()->findChild<QToolButton *>(
            QStringLiteral("qt_menubar_ext_button"), Qt::FindDirectChildrenOnly);
    return button && button->isVisible() ? button->menu() : nullptr;
}

void MenuBarKeyboard::scheduleKeyboardCheck()
{
    if (m_keyboardCheckScheduled)
        return;
    m_keyboardCheckScheduled = true;
    QMetaObject::invokeMethod(this, &MenuBarKeyboard::takeKeyboardFromIdleBar,
                              Qt::QueuedConnection);
}

void MenuBarKeyboard::takeKeyboardFromIdleBar()
{
    m_keyboardCheckScheduled = false;
    // The bar (QMenuBar, Qt 6.4 to 6.8) notes the application's focus widget when it takes the
    // keyboard, and gives the keyboard back only to that widget, only if it still exists, and
    // only in the active window. The page's own widget goes with its renderer (killed, or never
    // started); with no window manager, or one that has died, the window is not active, and
    // there is no application focus widget to note. The bar then keeps the keyboard with no
    // title current, where the page's keys are lost and Esc was the bar's. (The window's focus
    // widget is kept while the window is inactive, and counts once it is active again.)
    if (m_window->focusWidget() != m_window->menuBar() || m_window->menuBar()->activeAction()
        || QApplication::activePopupWidget())
        return;
    m_giveBack();
}

bool MenuBarKeyboard::isCopyOfAlt(const QObject *watched, const QKeyEvent *event)
{
    // The menu bar arms on the ShortcutOverride of Alt alone that reaches this window, and goes
    // under the keyboard, or out of it, on the next release of Alt. Each key the user presses is
    // offered to its window as a ShortcutOverride once, before its press; Qt makes another for
    // every press that some code sends or posts, and two such presses follow a real Alt:
    // - with a screen reader, Qt's AT-SPI bridge holds every key until the screen reader has
    //   seen it, then posts a copy, whose Alt modifier is read the wrong way round, so that it
    //   reads as Alt alone again;
    // - the engine hands a key the page did not use back to the panel, the bridge's copy too.
    // Either may come after the release that put the bar under the keyboard, with a copy of that
    // release behind it, which took the bar out again at once: the next arrow went to the page.
    if (watched->isWindowType()) {
        if (event->type() == QEvent::ShortcutOverride && event->spontaneous())
            m_altOffered = isLoneAlt(event);
        else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            m_altOffered = false;
        return false;
    }
    if (event->type() != QEvent::ShortcutOverride || watched != m_window || !isLoneAlt(event))
        return false;
    return !std::exchange(m_altOffered, false);
}

bool MenuBarKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide && qobject_cast<QMenu *>(watched))
        scheduleKeyboardCheck();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    if (type != QEvent::ShortcutOverride && watched == m_window->menuBar())
        scheduleKeyboardCheck();
    const auto *key = static_cast<QKeyEvent *>(event);
    if (isCopyOfAlt(watched, key))
        return true;
    if (type != QEvent::KeyPress || !alone(key))
        return QObject::eventFilter(watched, event);
    // The "»" is a button of its own, not a title: backing out of its menu with Esc leaves the
    // bar under the keyboard, as backing out of a title's menu does, so that the next Esc gives
    // the keyboard back and only the one after reaches the window.
    if (key->key() == Qt::Key_Escape && watched == overflowMenu()) {
        QMetaObject::invokeMethod(this, &MenuBarKeyboard::enter, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
    if (key->key() == Qt::Key_F10 && isWindowKey(watched)) {
        enter();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
