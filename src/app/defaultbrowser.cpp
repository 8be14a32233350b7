// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "defaultbrowser.h"

#include "common/environment.h"

#include <QString>
#include <QUrl>

void openInDefaultBrowser(const QString &address)
{
    // The browser is the user's: it starts with the environment the program was started with.
    openForTheUser(QUrl(address));
}
