// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engineview.h"

#include "common/keyboardfocus.h"
#include "common/windowsystem.h"
#include "enginepage.h"

#include <QAccessible>
#include <QApplication>
#include <QChildEvent>
#include <QColorDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

EngineView::EngineView(QWidget *parent) : QWebEngineView(parent) { }

QWebEngineView *EngineView::createWindow(QWebEnginePage::WebWindowType type)
{
    Q_UNUSED(type);
    return m_opener ? m_opener(this) : nullptr;
}

void EngineView::giveActivationBackTo(QWidget *window, int forMs)
{
    m_activationOwner = window;
    m_activationGuard.setRemainingTime(forMs);
}

bool EngineView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && m_activationOwner
        && !m_activationGuard.hasExpired()) {
        QTimer::singleShot(0, m_activationOwner.data(), [owner = m_activationOwner] {
            if (owner)
                owner->activateWindow();
        });
    }
    // The page's input goes to a child widget the engine makes (again after a renderer died).
    if (event->type() == QEvent::ChildAdded) {
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
    }
    noteInput(event);
    return QWebEngineView::event(event);
}

bool EngineView::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = static_cast<QWidget *>(watched);
    // A click in the address line above the page is not one in the page, nor is one in a
    // dialog of the page's.
    if (!widget->isWindow() && !qobject_cast<QLineEdit *>(watched))
        noteInput(event);
    if (event->type() == QEvent::KeyPress && watched == focusProxy()) {
        if (m_tabsPassedOn > 0)
            --m_tabsPassedOn;
        else
            m_wentRound = false;
    }
    if (event->type() == QEvent::FocusIn && watched == focusProxy()) {
        // The keyboard comes back to the page from a menu, a dialog or another window. Qt tells
        // assistive technology that the engine's own widget has the focus, a nameless filler,
        // and the engine says nothing, as the page's focus has not changed: a screen reader
        // would be left on the filler (or on the menu item it last heard of). Once Qt has
        // spoken, the page's focused element is named instead. Tab and a click move the focus
        // inside the page, and the engine names the new element itself.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason
            && reason != Qt::MouseFocusReason)
            scheduleAnnouncement();
    } else if (event->type() == QEvent::Show && widget->windowModality() != Qt::NonModal
               && qobject_cast<QColorDialog *>(widget)) {
        // The engine opens its colour chooser modal over this view, and a modal dialog keeps the
        // main window from closing: it becomes an ordinary dialog of the window. Its window is
        // not on the screen yet, so it shows so at once. Like the page's other dialogs it takes
        // the keyboard as it comes (without a window manager nothing gives it).
        widget->setWindowModality(Qt::NonModal);
        drawKeyboardFocus(widget);
        if (QGuiApplication::applicationState() == Qt::ApplicationActive)
            widget->activateWindow();
    } else if (event->type() == QEvent::WindowDeactivate && qobject_cast<QColorDialog *>(widget)
               && !onWayland()) {
        // Answered, it gives the keyboard back to the page, as the page's other dialogs do (on
        // X11 without a window manager nothing else would). It lets go of the keyboard as it
        // closes; when the user went to another program instead, it is still open.
        QTimer::singleShot(0, this, [this, dialog = QPointer<QWidget>(widget)] {
            if ((!dialog || !dialog->isVisible()) && !QApplication::activeWindow())
                window()->activateWindow();
        });
    }
    return QWebEngineView::eventFilter(watched, event);
}

bool EngineView::focusNextPrevChild(bool next)
{
    // The page hands the keyboard on when Tab leaves its last element (Shift+Tab its first),
    // with no element focused. There is nothing round the page to step to, so the page starts
    // again at its other end, as the next Tab would take it there. The key goes to the page
    // itself: giving the engine's widget the focus anew instead makes the engine focus the first
    // element while telling assistive technology that its document has the focus, and the next
    // Tab then goes on to the second element, the first never heard.
    QWidget *inner = focusProxy();
    if (!inner || !inner->hasFocus())
        return QWebEngineView::focusNextPrevChild(next);
    // In a window of its own the page's address line stands before the page, as a browser's
    // address bar does.
    if (auto *line = findChild<QLineEdit *>(QStringLiteral("addressLine"), Qt::FindDirectChildrenOnly);
        line && line->isVisible()) {
        line->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (m_wentRound)
        return true;
    m_wentRound = true;
    const Qt::KeyboardModifiers modifiers = next ? Qt::NoModifier : Qt::ShiftModifier;
    const int key = next ? Qt::Key_Tab : Qt::Key_Backtab;
    ++m_tabsPassedOn;
    QCoreApplication::postEvent(inner, new QKeyEvent(QEvent::KeyPress, key, modifiers,
                                                     QStringLiteral("\t")));
    QCoreApplication::postEvent(inner, new QKeyEvent(QEvent::KeyRelease, key, modifiers,
                                                     QStringLiteral("\t")));
    return true;
}

void EngineView::scheduleAnnouncement()
{
    // Once Qt has spoken: after the focus events in progress and those of the window.
    if (m_announcementDue)
        return;
    m_announcementDue = true;
    QMetaObject::invokeMethod(this, &EngineView::announceFocusedElement, Qt::QueuedConnection);
}

void EngineView::announceOnceActive(QWindow *focusWindow)
{
    QObject::disconnect(m_announceWhenActive);
    if (focusWindow && focusWindow == window()->windowHandle())
        scheduleAnnouncement();
}

void EngineView::announceFocusedElement()
{
    m_announcementDue = false;
#if QT_CONFIG(accessibility)
    // A dialog that opened as the menu closed has the keyboard by now, or soon will.
    const QWidget *modal = QApplication::activeModalWidget();
    if (!QAccessible::isActive() || !hasFocus() || (modal && modal != window()))
        return;
    // A menu gives the keyboard back to the page as its action runs, before its own window has
    // let go of the window system's focus. Once it has, the window is announced as active, and a
    // screen reader reads the window alone: the element is named after that.
    QObject::disconnect(m_announceWhenActive);
    const QWindow *own = window()->windowHandle();
    if (own && QGuiApplication::focusWindow() != own) {
        m_announceWhenActive = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                                       &EngineView::announceOnceActive);
        return;
    }
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface *focused = view ? view->focusChild() : nullptr;
    if (!focused || focused == view || !focused->isValid())
        return;
    // With no element focused, the page's document is what the engine offers. Naming that is
    // no help, and once an assistive technology has read it, Qt WebEngine 6.4 starts the next
    // Tab past the page's last element instead of at its first.
    if (focused->role() == QAccessible::WebDocument || focused->role() == QAccessible::Document)
        return;
    QAccessibleEvent announcement(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&announcement);
#endif
}

bool EngineView::typingInAField() const
{
    // The engine turns its input method on for the page's focused text field, and asks for the
    // text of a password field to be hidden (it may leave the input method off there).
    const QWidget *inner = focusProxy();
    if (!inner)
        return false;
    return inner->inputMethodQuery(Qt::ImEnabled).toBool()
            || (Qt::InputMethodHints(inner->inputMethodQuery(Qt::ImHints).toInt())
                & Qt::ImhHiddenText);
}

void EngineView::noteInput(const QEvent *event)
{
    UserActionClock::Kind kind;
    if (event->type() == QEvent::MouseButtonPress) {
        kind = UserActionClock::Click;
        // The user has come to this window: it is the user's to keep.
        m_activationOwner.clear();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        const bool activating = key == Qt::Key_Return || key == Qt::Key_Enter
                || key == Qt::Key_Space;
        kind = !activating        ? UserActionClock::OtherKey
                : typingInAField() ? UserActionClock::TypedActivatingKey
                                   : UserActionClock::ActivatingKey;
    } else {
        // Asking for the page before it is set would make one.
        return;
    }
    if (auto *page = qobject_cast<EnginePage *>(this->page()))
        page->noteUserAction(kind);
}
