// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "defaultbrowser.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace {

// Mesa keeps compiled shaders under ~/.cache unless told not to, in the program's process and in
// the engine's GPU process alike; the variable must be there before either loads the driver.
constexpr char shaderCacheSwitch[] = "MESA_SHADER_CACHE_DISABLE";

// What the user's environment held there, so that programs started for the user get it back.
struct UserValue
{
    bool set = false;
    QByteArray value;
};

UserValue &userShaderCacheSwitch()
{
    static UserValue saved;
    return saved;
}

void restoreUserEnvironment()
{
    const UserValue &saved = userShaderCacheSwitch();
    if (saved.set)
        qputenv(shaderCacheSwitch, saved.value);
    else
        qunsetenv(shaderCacheSwitch);
}

} // namespace

void setProgramEnvironment()
{
    UserValue &saved = userShaderCacheSwitch();
    saved.set = qEnvironmentVariableIsSet(shaderCacheSwitch);
    saved.value = qgetenv(shaderCacheSwitch);
    qputenv(shaderCacheSwitch, "true");
}

void openInDefaultBrowser(const QString &address)
{
    // The browser is the user's: it starts with the environment the program was started with.
    // By now the driver has long read the switch, and this is the program's last act.
    restoreUserEnvironment();
    QDesktopServices::openUrl(QUrl(address));
}
