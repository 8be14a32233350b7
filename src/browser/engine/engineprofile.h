// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ENGINEPROFILE_H
#define ENGINEPROFILE_H

#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QWebEngineProfile;
QT_END_NAMESPACE

// The one profile of the program's pages, off the record, so the program leaves no cookies,
// cache or history behind: its storage in a private folder, its settings, its start-up scripts,
// the desktop's languages and fonts. nullptr when the private folder cannot be made.
QWebEngineProfile *makeProgramProfile();

// The Accept-Language header for the desktop's languages (QLocale::uiLanguages()), most wanted
// first; empty when the desktop names none.
QString acceptLanguageFor(const QStringList &languages);

#endif // ENGINEPROFILE_H
