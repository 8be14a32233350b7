// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Overlay for scripts/check-windows-build.sh. Where Debian's Qt headers leave out Qt's
// qt_windows.h (Debian 13 does), this stands in for it: windows.h for Windows 10, the oldest
// Windows Qt 6 runs on, without the min and max macros.
// A system header, like the Qt headers it stands among: its warnings are not the project's.
#pragma GCC system_header
#if __has_include_next(<qt_windows.h>)
#include_next <qt_windows.h>
#elif !defined(QT_WINDOWS_H)
#define QT_WINDOWS_H
#ifndef WINVER
#define WINVER 0x0A00
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
