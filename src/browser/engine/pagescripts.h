// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PAGESCRIPTS_H
#define PAGESCRIPTS_H

#include <QWebEngineScriptCollection>

// The scripts the program puts into every frame of every page, kept as files of their own
// (scripts/*.js, built into the program).
void addProgramScripts(QWebEngineScriptCollection *scripts);

#endif // PAGESCRIPTS_H
