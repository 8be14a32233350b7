// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "environment.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QList>
#include <QUrl>

namespace {

// A variable the program changed: what the user's environment held in it, and what the program
// holds in it now.
struct ChangedVariable
{
    QByteArray name;
    bool userSet = false;
    QByteArray userValue;
    bool programSet = false;
    QByteArray programValue;
};

QList<ChangedVariable> &changedVariables()
{
    static QList<ChangedVariable> changed;
    return changed;
}

// The first change of a variable is the one that remembers the user's value.
ChangedVariable &entryFor(const char *name)
{
    QList<ChangedVariable> &changed = changedVariables();
    for (ChangedVariable &entry : changed) {
        if (entry.name == name)
            return entry;
    }
    changed.append({ name, qEnvironmentVariableIsSet(name), qgetenv(name), false, {} });
    return changed.last();
}

void put(const QByteArray &name, bool set, const QByteArray &value)
{
    if (set)
        qputenv(name.constData(), value);
    else
        qunsetenv(name.constData());
}

} // namespace

void setForTheProgram(const char *name, const QByteArray &value)
{
    ChangedVariable &entry = entryFor(name);
    entry.programSet = true;
    entry.programValue = value;
    qputenv(name, value);
}

void unsetForTheProgram(const char *name)
{
    ChangedVariable &entry = entryFor(name);
    entry.programSet = false;
    entry.programValue.clear();
    qunsetenv(name);
}

void openForTheUser(const QUrl &address)
{
    // The desktop starts the program it picks from this process, inside this call (xdg-open on
    // X11 and Wayland, ShellExecute on Windows), so the user's values are back for exactly
    // that long. The engine reads these variables only as it starts, long before.
    const QList<ChangedVariable> &changed = changedVariables();
    for (const ChangedVariable &entry : changed)
        put(entry.name, entry.userSet, entry.userValue);
    QDesktopServices::openUrl(address);
    for (const ChangedVariable &entry : changed)
        put(entry.name, entry.programSet, entry.programValue);
}
