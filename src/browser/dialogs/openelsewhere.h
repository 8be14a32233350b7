// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef OPENELSEWHERE_H
#define OPENELSEWHERE_H

#include <QString>

QT_BEGIN_NAMESPACE
class QUrl;
class QWidget;
QT_END_NAMESPACE

// Asks the user, over the page in view, whether url may go to another program; handler is that
// program's name as the desktop shows it, empty when it cannot be told. True for "打开".
bool confirmOpenElsewhere(const QUrl &url, const QString &handler, QWidget *view);

#endif // OPENELSEWHERE_H
