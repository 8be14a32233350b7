// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsassociation.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
// After windows.h, which it needs.
#include <shlwapi.h>

QString windowsSchemeHandlerName(const QString &scheme)
{
    if (scheme.isEmpty())
        return {};
    const std::wstring protocol = scheme.toStdWString();
    wchar_t name[MAX_PATH];
    DWORD length = MAX_PATH;
    // Asks without starting anything: no "Open with" dialog for a scheme nothing handles.
    const HRESULT result = AssocQueryStringW(
            ASSOCF(ASSOCF_IS_PROTOCOL | ASSOCF_NOTRUNCATE | ASSOCF_INIT_IGNOREUNKNOWN),
            ASSOCSTR_FRIENDLYAPPNAME, protocol.c_str(), L"open", name, &length);
    if (result != S_OK || length <= 1)
        return {};
    // length counts the terminating null.
    return QString::fromWCharArray(name, int(length) - 1).trimmed();
}

#else

QString windowsSchemeHandlerName(const QString &)
{
    return {};
}

#endif
