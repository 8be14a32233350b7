// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ENGINEOPTIONS_H
#define ENGINEOPTIONS_H

// What an engine is made with, applied as it creates its view. The program's engine takes these
// values, which are the browser panel's fixed settings; the tests make engines with others.
struct EngineOptions
{
    // The panel's FontSize: the text size, 0..4 smallest to largest; 2 is the engine's normal
    // size.
    int fontSize = 2;
    // The panel's Offline: every request of the pages is kept at home, and a page that fails
    // for it says so.
    bool offline = false;
    // The panel's Silent: the pages' own alert, confirm and prompt boxes do not show.
    bool silent = false;
    // How long a page must have been shown for its renderer's death to count as "after a long
    // while", which starts a fresh count of reloads.
    int steadyAfterMs = 30000;
};

#endif // ENGINEOPTIONS_H
