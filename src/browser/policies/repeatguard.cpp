// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "repeatguard.h"

bool RepeatGuard::note(qint64 now)
{
    m_recent.removeIf([now](qint64 shown) { return now - shown >= quickSuccessionMs; });
    const bool quick = m_recent.size() >= quickBeforeOffer;
    m_recent.append(now);
    return quick;
}
