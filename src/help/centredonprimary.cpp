// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "centredonprimary.h"

#include "common/placement/outerframe.h"
#include "common/placement/screenpixels.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Moves asked for after the frame is known, before a window manager with ideas of its own is
// left with them.
constexpr int framedMoves = 3;

// A window manager that keeps the client where it was asked for sends no event when it puts the
// frame round it: the frame is looked for this often, this many times.
constexpr int framePollInterval = 50;
constexpr int framePolls = 40;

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
            centre();
            break;
        case QEvent::Resize:
            // A box that grows or shrinks once shown (a message box lays itself out again)
            // is centred again, unless it has been moved away since.
            if (m_done && m_window->frameGeometry().topLeft() == m_placedAt) {
                m_done = false;
                m_moves = 0;
            }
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
    // What the window manager did, not what Qt asked for: one that is still placing a new window
    // may drop a move asked for meanwhile, and Qt would take it for done. Before the window
    // manager has framed the window, its outer frame is its client area.
    const std::optional<QRect> frame = OuterFrame::of(m_window);
    const bool framed = frame.has_value();
    const bool measuredOnScreen = framed && OuterFrame::inScreenPixels();
    const QRect outer = !framed ? m_window->frameGeometry()
            : measuredOnScreen  ? fromScreenPixels(screen, *frame)
                                : *frame;
    const QPoint corner = centredOn(display, outer.size());
    // Until it is framed and centred, or the window manager is left with its own idea.
    const bool centred = outer.topLeft() == corner;
    if (!(framed && centred) && m_framePolls < framePolls) {
        ++m_framePolls;
        QTimer::singleShot(framePollInterval, this, &CentredOnPrimary::centre);
    }
    if (centred) {
        m_done = framed;
        m_placedAt = corner;
        return;
    }
    if (framed && ++m_moves > framedMoves) {
        m_done = true;
        return;
    }
    m_centring = true;
    if (measuredOnScreen) {
        const QPoint onScreen = inScreenPixels(screen, QRect(corner, outer.size())).topLeft();
        OuterFrame::request(m_window, QRect(onScreen, frame->size()));
    } else {
        // move() places the outer frame.
        m_window->move(corner);
    }
    m_centring = false;
    m_placedAt = corner;
}
