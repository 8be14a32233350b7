// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "registrykeystate.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <algorithm>
#include <vector>

namespace {

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

bool keyExists(const QString &path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The names of a key's values, the default value's (empty) included.
QStringList valueNames(HKEY key)
{
    QStringList names;
    DWORD count = 0;
    DWORD longestName = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longestName, nullptr, nullptr, nullptr)
        != ERROR_SUCCESS)
        return names;
    std::vector<wchar_t> name(longestName + 1);
    for (DWORD index = 0; index < count; ++index) {
        DWORD length = DWORD(name.size());
        if (RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr)
            == ERROR_SUCCESS)
            names.append(QString::fromWCharArray(name.data(), int(length)));
    }
    return names;
}

} // namespace

RegistryKeyState::RegistryKeyState(const QString &path) : m_path(path)
{
    const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    QString level;
    for (const QString &part : parts) {
        level = level.isEmpty() ? part : level + u'\\' + part;
        m_levels.append(level);
        m_existed.append(keyExists(level));
    }
    HKEY key = nullptr;
    if (m_existed.isEmpty() || !m_existed.constLast()
        || RegOpenKeyExW(HKEY_CURRENT_USER, wide(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    const QStringList names = valueNames(key);
    for (const QString &name : names) {
        Value value { name, 0, {} };
        DWORD size = 0;
        if (RegQueryValueExW(key, wide(name).c_str(), nullptr, &value.type, nullptr, &size)
            != ERROR_SUCCESS)
            continue;
        value.data.resize(qsizetype(size));
        if (RegQueryValueExW(key, wide(name).c_str(), nullptr, &value.type,
                             reinterpret_cast<BYTE *>(value.data.data()), &size)
            != ERROR_SUCCESS)
            continue;
        value.data.resize(qsizetype(size));
        m_values.append(value);
    }
    RegCloseKey(key);
}

void RegistryKeyState::restore() const
{
    // A key that was not there goes again from the highest level that was not there, with all
    // that was made below it since.
    for (qsizetype index = 0; index < m_levels.size(); ++index) {
        if (!m_existed.at(index)) {
            if (keyExists(m_levels.at(index)))
                RegDeleteTreeW(HKEY_CURRENT_USER, wide(m_levels.at(index)).c_str());
            return;
        }
    }
    if (m_levels.isEmpty())
        return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(m_path).c_str(), 0, KEY_READ | KEY_SET_VALUE, &key)
        != ERROR_SUCCESS)
        return;
    // Values written since go, and those that were there come back as they were.
    const QStringList names = valueNames(key);
    for (const QString &name : names) {
        const bool kept = std::any_of(m_values.cbegin(), m_values.cend(),
                                      [&name](const Value &value) { return value.name == name; });
        if (!kept)
            RegDeleteValueW(key, wide(name).c_str());
    }
    for (const Value &value : m_values) {
        RegSetValueExW(key, wide(value.name).c_str(), 0, value.type,
                       reinterpret_cast<const BYTE *>(value.data.constData()),
                       DWORD(value.data.size()));
    }
    RegCloseKey(key);
}

#else

RegistryKeyState::RegistryKeyState(const QString &path) : m_path(path) { }

void RegistryKeyState::restore() const { }

#endif
