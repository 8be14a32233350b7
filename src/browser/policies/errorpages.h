// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ERRORPAGES_H
#define ERRORPAGES_H

#include <QString>

QT_BEGIN_NAMESPACE
class QUrl;
QT_END_NAMESPACE

// The program's own pages, shown in place of one that failed, in the program's language (the
// engine's own are in English whatever the desktop's).
namespace ErrorPages {

// Where a load failed, as the engine tells it.
enum class Failure { Network, Certificate, HttpStatus };

// Whether a failed load gets a page of the program's: a server's own error page is the
// server's to show, and a navigation stopped on purpose (by another one, or because it became a
// download) has nothing to explain.
bool explains(Failure failure, int code);
// What the page says went wrong; offline: the program keeps every request at home.
QString reason(Failure failure, int code, const QString &engineText, bool offline);
// The program's page from resource (":/pages/…"), naming address and the reason; empty when
// there is no such page.
QString html(const QString &resource, const QUrl &address, const QString &reason);

} // namespace ErrorPages

#endif // ERRORPAGES_H
