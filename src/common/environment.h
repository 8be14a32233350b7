// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ENVIRONMENT_H
#define ENVIRONMENT_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QByteArray;
class QUrl;
QT_END_NAMESPACE

// The one place where the program changes its environment. The variables it sets or clears are
// for itself and the engine it starts; what the user's environment held in each is kept, so that
// every program started for the user (the default browser, a mail program, the handler of any
// other scheme) gets the user's own environment.

// One variable changed for the program and its engine, not for the programs started for the user.
void setForTheProgram(const char *name, const QByteArray &value);
void unsetForTheProgram(const char *name);

// Hands the address to the desktop (QDesktopServices::openUrl), which starts the program for it
// with the environment the program was started with.
void openForTheUser(const QUrl &address);

#endif // ENVIRONMENT_H
