// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "defaultbrowser.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QList>
#include <QString>
#include <QUrl>

namespace {

// What the user's environment held in a variable the program changed for itself, so that the
// programs started for the user get it back.
struct UserValue
{
    QByteArray name;
    bool set = false;
    QByteArray value;
};

QList<UserValue> &userValues()
{
    static QList<UserValue> saved;
    return saved;
}

// The first change of a variable is the one that remembers the user's value.
void keepUserValue(const char *name)
{
    QList<UserValue> &saved = userValues();
    for (const UserValue &kept : std::as_const(saved)) {
        if (kept.name == name)
            return;
    }
    saved.append({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
}

void restoreUserEnvironment()
{
    for (const UserValue &kept : std::as_const(userValues())) {
        if (kept.set)
            qputenv(kept.name.constData(), kept.value);
        else
            qunsetenv(kept.name.constData());
    }
}

} // namespace

void setForTheProgram(const char *name, const QByteArray &value)
{
    keepUserValue(name);
    qputenv(name, value);
}

void unsetForTheProgram(const char *name)
{
    keepUserValue(name);
    qunsetenv(name);
}

void openInDefaultBrowser(const QString &address)
{
    // The browser is the user's: it starts with the environment the program was started with.
    // By now the driver and the engine have long read what they were given, and this is the
    // program's last act.
    restoreUserEnvironment();
    QDesktopServices::openUrl(QUrl(address));
}
