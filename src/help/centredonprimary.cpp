// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "centredonprimary.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Moves asked for after the frame is known, before a window manager with ideas of its own is
// left with them.
constexpr int framedMoves = 3;

} // namespace

CentredOnPrimary::CentredOnPrimary(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool CentredOnPrimary::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            centre();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CentredOnPrimary::centre()
{
    if (m_done || m_centring || !m_window->isVisible())
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect display = screen->geometry();
    const QRect outer = m_window->frameGeometry();
    // Before the window manager has framed the window, its outer frame is its client area.
    const bool framed = outer != m_window->geometry();
    const QPoint corner = display.topLeft()
            + QPoint((display.width() - outer.width()) / 2,
                     (display.height() - outer.height()) / 2);
    if (outer.topLeft() == corner) {
        m_done = framed;
        return;
    }
    if (framed && ++m_moves > framedMoves) {
        m_done = true;
        return;
    }
    m_centring = true;
    // move() places the outer frame.
    m_window->move(corner);
    m_centring = false;
}
