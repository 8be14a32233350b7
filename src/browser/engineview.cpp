// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engineview.h"

#include "enginepage.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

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
    // A click in the address line above the page is not one in the page.
    if (!qobject_cast<QLineEdit *>(watched))
        noteInput(event);
    return QWebEngineView::eventFilter(watched, event);
}

void EngineView::noteInput(const QEvent *event)
{
    UserActionClock::Kind kind;
    if (event->type() == QEvent::MouseButtonPress) {
        kind = UserActionClock::Click;
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        const bool activating = key == Qt::Key_Return || key == Qt::Key_Enter
                || key == Qt::Key_Space;
        kind = activating ? UserActionClock::ActivatingKey : UserActionClock::OtherKey;
    } else {
        // Asking for the page before it is set would make one.
        return;
    }
    if (auto *page = qobject_cast<EnginePage *>(this->page()))
        page->noteUserAction(kind);
}
