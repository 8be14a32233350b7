// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef USERACTIONCLOCK_H
#define USERACTIONCLOCK_H

#include <QElapsedTimer>

// When the user last did something to a page: a click, a key press, or a catalogue choice. A page
// may open a window, or hand an address to another program, only in the moment after one.
class UserActionClock
{
public:
    enum Kind {
        Click,
        // Enter or Space on a link, a button or another element that is not a text field: what
        // follows is the user's as a click's is
        ActivatingKey,
        // Enter or Space typed into a text field: it may submit a form, but the user is typing
        TypedActivatingKey,
        OtherKey,
        Choice
    };

    // How long "the moment after an action" lasts.
    static constexpr int momentMs = 1000;

    void note(Kind kind);
    // True once per action, within its moment: one action opens at most one window.
    bool takeForWindow();
    // The same for a download: once per click, activating key or choice, within its moment.
    bool takeForDownload();
    // A click, an activating key or a choice in the moment just past: what follows is the user's
    // own doing, and may take the keyboard focus or start another program.
    bool activatedJustNow() const;
    // A click, a choice, or Enter or Space on a link or a button in the moment just past: only
    // these may give a new window the keyboard, as what is typed into a field goes on into it.
    bool askedForWindowJustNow() const;

private:
    bool withinMoment() const;

    QElapsedTimer m_since;
    Kind m_kind = OtherKey;
    bool m_windowTaken = true;
    bool m_downloadTaken = true;
};

#endif // USERACTIONCLOCK_H
