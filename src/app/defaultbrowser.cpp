// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "defaultbrowser.h"

#include "common/environment.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

void setProgramEnvironment()
{
    // Mesa keeps compiled shaders under ~/.cache unless told not to, in the program's process and
    // in the engine's GPU process alike; the variable must be there before either loads the
    // driver.
    setForTheProgram("MESA_SHADER_CACHE_DISABLE", "true");
}

void openInDefaultBrowser(const QString &address)
{
    // The browser is the user's: it starts with the environment the program was started with.
    openForTheUser(QUrl(address));
}
