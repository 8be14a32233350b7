// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frameplacement.h"

namespace {

// The monitor that holds the most of the frame; the area itself when it lies on none.
QRect monitorOf(const QRect &outer, const FramePlacement::Desktop &desktop)
{
    QRect best;
    qint64 most = 0;
    for (const QRect &monitor : desktop.monitors) {
        const QRect shared = monitor.intersected(outer);
        const qint64 size = qint64(shared.width()) * shared.height();
        if (size > most) {
            most = size;
            best = monitor;
        }
    }
    return most > 0 ? best : FramePlacement::area(desktop);
}

} // namespace

QRect FramePlacement::area(const Desktop &desktop)
{
    const QRect available = desktop.available.intersected(desktop.display);
    return available.isEmpty() ? desktop.display : available;
}

void FramePlacement::restart(std::chrono::milliseconds settling)
{
    m_placing = true;
    m_gotThere = false;
    m_settling.setRemainingTime(settling);
    m_tries = 0;
}

std::optional<QRect> FramePlacement::correction(const QRect &outer, const Desktop &desktop)
{
    if (m_placing && m_gotThere && m_settling.hasExpired())
        m_placing = false;
    const QRect target = area(desktop);
    QRect wanted = target;
    if (!m_placing) {
        wanted = QRect(outer.topLeft(), target.size());
        if (!desktop.monitors.isEmpty()) {
            const QRect monitor = monitorOf(outer, desktop);
            if (wanted.top() < monitor.top())
                wanted.moveTop(monitor.top());
        }
    }
    if (outer == wanted) {
        m_gotThere = true;
        if (m_settling.hasExpired())
            m_placing = false;
        m_tries = 0;
        return std::nullopt;
    }
    if (m_tries >= triesInARow)
        return std::nullopt;
    ++m_tries;
    return wanted;
}
