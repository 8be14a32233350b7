// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef DEFAULTBROWSER_H
#define DEFAULTBROWSER_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QByteArray;
class QString;
QT_END_NAMESPACE

// Before the engine starts: one variable changed for the program and the engine it starts, not
// for the programs it starts for the user, who get what their environment held.
void setForTheProgram(const char *name, const QByteArray &value);
void unsetForTheProgram(const char *name);

// Hands the address to the desktop's default web browser, in the environment the program was
// started with; whatever happens then is the desktop's.
void openInDefaultBrowser(const QString &address);

#endif // DEFAULTBROWSER_H
