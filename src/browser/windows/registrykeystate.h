// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef REGISTRYKEYSTATE_H
#define REGISTRYKEYSTATE_H

#include <QByteArray>
#include <QList>
#include <QString>

// A key of the user's registry (under HKEY_CURRENT_USER) as it stood when this was made, to be
// put back as it was: its values, or no key at all, and none of the keys above it that were not
// there either. Qt's file dialog writes its folders and history to
// HKCU\Software\QtProject\OrganizationDefaults\FileDialog when it goes, in QSettings' native
// format, which on Windows is the registry and cannot be pointed elsewhere; the program keeps
// nothing. Keys below it are left alone. On other platforms it does nothing.
class RegistryKeyState
{
public:
    // path as "Software\\QtProject\\...", under HKEY_CURRENT_USER.
    explicit RegistryKeyState(const QString &path);

    void restore() const;

private:
    struct Value
    {
        QString name;
        unsigned long type = 0;
        QByteArray data;
    };

    QString m_path;
    // The path's keys from the top down, and whether each was there.
    QStringList m_levels;
    QList<bool> m_existed;
    QList<Value> m_values;
};

#endif // REGISTRYKEYSTATE_H
