// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef DEFAULTBROWSER_H
#define DEFAULTBROWSER_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QString;
QT_END_NAMESPACE

// Hands the address to the desktop's default web browser, in the environment the program was
// started with; whatever happens then is the desktop's.
void openInDefaultBrowser(const QString &address);

#endif // DEFAULTBROWSER_H
