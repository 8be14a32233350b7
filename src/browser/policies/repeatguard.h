// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef REPEATGUARD_H
#define REPEATGUARD_H

#include <QList>
#include <QSet>
#include <QString>

// A page's questions to the user (its alert, confirm and prompt boxes, and sign-in) can come
// one after another for ever. One guard for them all: it says when a question comes in quick
// succession, so that it offers to stop the page's further ones, and remembers what may ask no
// more. It is told the time, in milliseconds of one clock.
class RepeatGuard
{
public:
    // Questions count as coming in quick succession within this stretch of time, so that one
    // every few seconds gets the offer too.
    static constexpr qint64 quickSuccessionMs = 30000;
    // The questions shown in quick succession before the next offers to stop them.
    static constexpr int quickBeforeOffer = 2;

    // Notes a question shown at now: true when enough came just before it for it to offer to
    // stop them.
    bool note(qint64 now);

    // What asks: an origin for a page's own boxes, signIn for sign-in.
    static QString signIn() { return QStringLiteral("(sign-in)"); }
    void stop(const QString &asker) { m_stopped.insert(asker); }
    void allow(const QString &asker) { m_stopped.remove(asker); }
    bool stopped(const QString &asker) const { return m_stopped.contains(asker); }

private:
    QList<qint64> m_recent;
    QSet<QString> m_stopped;
};

#endif // REPEATGUARD_H
