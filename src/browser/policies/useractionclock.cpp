// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "useractionclock.h"

void UserActionClock::note(Kind kind)
{
    m_kind = kind;
    m_windowTaken = false;
    m_downloadTaken = false;
    m_since.start();
}

bool UserActionClock::withinMoment() const
{
    return m_since.isValid() && m_since.elapsed() <= momentMs;
}

bool UserActionClock::takeForWindow()
{
    if (m_windowTaken || !withinMoment())
        return false;
    m_windowTaken = true;
    return true;
}

bool UserActionClock::takeForDownload()
{
    if (m_downloadTaken || !activatedJustNow())
        return false;
    m_downloadTaken = true;
    return true;
}

bool UserActionClock::activatedJustNow() const
{
    return withinMoment() && m_kind != OtherKey;
}

bool UserActionClock::askedForWindowJustNow() const
{
    return withinMoment() && (m_kind == Click || m_kind == Choice || m_kind == ActivatingKey);
}
