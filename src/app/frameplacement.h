// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef FRAMEPLACEMENT_H
#define FRAMEPLACEMENT_H

#include <QDeadlineTimer>
#include <QList>
#include <QRect>

#include <chrono>
#include <optional>

// Where the main window's outer frame belongs, apart from the window system that puts it there:
// told where the frame is and what the desktop offers, it answers with the frame to ask for.
// The frame covers the primary monitor, less the panels the desktop keeps clear of windows (its
// work area). Once it has got there the user may move it by its title bar, but its size is put
// back after an edge drag, and a frame pushed above the top of its monitor, caption and close
// box out of reach, is brought down. A window manager that keeps its own idea is left with it
// after a few tries rather than fought.
class FramePlacement
{
public:
    // The desktop, all in the pixels of the frame's rectangles.
    struct Desktop
    {
        // The primary monitor, and its part that windows may cover.
        QRect display;
        QRect available;
        // The part of every monitor that windows may cover; none where the window system keeps
        // a caption within reach itself.
        QList<QRect> monitors;
    };

    // What the frame covers once placed: the available part of the primary monitor, or all of
    // it where the desktop names none.
    static QRect area(const Desktop &desktop);

    // From here on the frame is brought to the area, corner and size: at the first show, and
    // when the window comes back from the maximized or full-screen state. For settling after
    // that, a frame that got there and is moved again is still the window manager's doing, not
    // the user's: openbox can put a restored frame back a border's width off after the frame
    // was right once, when it is slow to apply its own restore.
    void restart(std::chrono::milliseconds settling = std::chrono::milliseconds(0));

    // The frame to ask for, or nothing when outer is right or the window manager is left alone.
    std::optional<QRect> correction(const QRect &outer, const Desktop &desktop);

    // Asking again the same thing that many times in a row without getting it is fighting.
    static constexpr int triesInARow = 3;

private:
    bool m_placing = true;
    bool m_gotThere = false;
    QDeadlineTimer m_settling;
    int m_tries = 0;
};

#endif // FRAMEPLACEMENT_H
