// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rendererrecovery.h"

RendererRecovery::Step RendererRecovery::died(qint64 now)
{
    if (m_showingStopped)
        return Step::Nothing;
    // Dead again before the page is back: reloading would only go round again.
    if (m_reloading)
        return stop();
    if (m_shownAt >= 0 && now - m_shownAt >= m_steadyAfterMs)
        m_quickReloads = 0;
    if (++m_quickReloads > maxQuickReloads)
        return stop();
    m_reloading = true;
    return Step::Reload;
}

void RendererRecovery::loaded(qint64 now)
{
    if (m_showingStopped)
        return;
    m_reloading = false;
    m_shownAt = now;
}

void RendererRecovery::navigated(bool byTheUser)
{
    m_showingStopped = false;
    if (byTheUser)
        m_quickReloads = 0;
}

void RendererRecovery::reset()
{
    m_reloading = false;
    m_showingStopped = false;
    m_quickReloads = 0;
}

RendererRecovery::Step RendererRecovery::stop()
{
    m_reloading = false;
    m_quickReloads = 0;
    m_showingStopped = true;
    return Step::ShowStopped;
}
