// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef RENDERERRECOVERY_H
#define RENDERERRECOVERY_H

#include <QtGlobal>

// What a page does when the process that draws it dies. There is no address bar or reload
// button to recover with, so the page is brought back by itself; but a renderer that keeps
// dying soon after its page loaded ends on a page of the program's own instead of being
// restarted for ever. It is told the page's events and the time, in milliseconds of one clock,
// and answers with the step to take; it needs no renderer.
class RendererRecovery
{
public:
    enum class Step { Nothing, Reload, ShowStopped };

    // Reloads after a renderer died soon after its page loaded, at most this many in a row.
    static constexpr int maxQuickReloads = 3;

    // steadyAfterMs: how long a page must have been shown for its renderer's death to count as
    // "after a long while", which starts a fresh count.
    explicit RendererRecovery(qint64 steadyAfterMs = 30000) : m_steadyAfterMs(steadyAfterMs) { }

    // The renderer died other than by a normal end.
    Step died(qint64 now);
    // A page has loaded (not the stopped page).
    void loaded(qint64 now);
    // The page goes to another address: the stopped page is left. When the user asked for it,
    // the count starts afresh; where the page goes by itself it does not, or a page could go
    // round for ever by moving on after each death.
    void navigated(bool byTheUser);
    // The user asked for the lost page again: a fresh start.
    void reset();

    // A reload for a death is under way, and the page is not back yet.
    bool reloading() const { return m_reloading; }
    bool showingStopped() const { return m_showingStopped; }

private:
    Step stop();

    qint64 m_steadyAfterMs;
    qint64 m_shownAt = -1;
    int m_quickReloads = 0;
    bool m_reloading = false;
    bool m_showingStopped = false;
};

#endif // RENDERERRECOVERY_H
