// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef HANDLERNAME_H
#define HANDLERNAME_H

#include <QString>
#include <QStringList>

#include <functional>

QT_BEGIN_NAMESPACE
class QByteArray;
class QObject;
QT_END_NAMESPACE

// The name of the program the desktop opens addresses of a scheme with ("mailto" gives the mail
// program's), as the desktop shows it in the user's language. Looked up without keeping the
// window waiting: done gets the name, or an empty one when it cannot be told, later on the GUI
// thread, and never once context has gone. Each desktop has its own way of telling; this is
// the one place that knows them.
void findHandlerName(const QString &scheme, QObject *context,
                     std::function<void(const QString &name)> done);

// The Name of a desktop entry file (the freedesktop.org Desktop Entry Specification) in the
// first of languages ("zh-CN", "zh_CN", "zh") that it has, its plain Name otherwise; empty when
// it has none.
QString desktopEntryName(const QByteArray &entry, const QStringList &languages);

#endif // HANDLERNAME_H
