// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef STARTUP_H
#define STARTUP_H

#include "browser/browserengine.h"

QT_BEGIN_NAMESPACE
class QLocale;
QT_END_NAMESPACE

struct Settings;

// Before QApplication: what the web engine needs to be told before it starts. As root Chromium
// will not run sandboxed, so only then is its sandbox turned off. The page is made reachable by
// screen readers whatever the environment said, the program's own resources are kept out of
// reach of the pages, and the folder for what pages store is chosen. The engine's report of its
// set-up stays off unless the user's logging rules ask for it.
void prepareEngineStart();

// Before QApplication, in the program only: the engine would otherwise take switches from the
// environment (a remote-debugging port among them), and the program takes none.
void ignoreEngineEnvironment();

// After QApplication, before the main window: how the engine's view is drawn into the window,
// chosen for the graphics the display has.
void prepareEngineView();

// After QApplication: what assistive technology hears of the program is mended on its way there
// (no password in the clear, fields named as they take the keyboard).
void prepareAccessibility();

// After QApplication: name, version, icon and desktop entry of the program.
void describeApplication();

// After QApplication: Qt's own words (the standard buttons, the page's context menu and dialogs)
// in the locale's language, from the translations installed with Qt. The program passes the
// system locale. The translators are children of the application.
void installQtTranslations(const QLocale &locale);

// Loads the main window and runs the event loop. Returns the process exit code: 0 after a normal
// run, -1 when the main window cannot be loaded (after the error box has been dismissed).
int runMarovine(const Settings &settings, const BrowserEngineFactory &engineFactory);

#endif // STARTUP_H
