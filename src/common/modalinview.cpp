// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "modalinview.h"

#include <QEvent>
#include <QWidget>

ModalInView::ModalInView(QWidget *box, QWidget *over) : m_box(box)
{
    for (QWidget *window : { box, over ? over->window() : nullptr }) {
        if (window && !m_windows.contains(window)) {
            m_windows.append(window);
            window->installEventFilter(this);
        }
    }
}

bool ModalInView::eventFilter(QObject *watched, QEvent *event)
{
    // The window manager's iconify reaches the window as a state change; it is undone once the
    // events of the same round have come in, the other window's iconify among them.
    if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isMinimized() && !m_scheduled) {
        m_scheduled = true;
        QMetaObject::invokeMethod(this, &ModalInView::bringBack, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void ModalInView::bringBack()
{
    m_scheduled = false;
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        // On X11 the window is mapped again, which takes it out of the iconic state.
        if (window && window->isVisible() && window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    if (m_box && m_box->isVisible()) {
        m_box->raise();
        m_box->activateWindow();
    }
}
