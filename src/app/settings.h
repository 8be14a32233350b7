// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef SETTINGS_H
#define SETTINGS_H

#include <QString>

// The two addresses the program is built with. They are fixed for a build; nothing at run time
// changes them.
struct Settings
{
    QString spaceHomeAddress;
    QString makerHomePage;

    QString windowCaption() const { return QStringLiteral("Marovine | ") + makerHomePage; }
};

#endif // SETTINGS_H
