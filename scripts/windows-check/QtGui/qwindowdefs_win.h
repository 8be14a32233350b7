// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Overlay for scripts/check-windows-build.sh. Debian 13's Qt headers leave out the Windows-only
// ones, which Qt's own headers include under Q_OS_WIN; Debian 12's still have them. Where this
// one is missing, the stand-in declares what Qt's does: the Win32 handle types, as windows.h
// declares them with STRICT, only forward-declared, so that code using Win32 still needs
// windows.h (or qt_windows.h) of its own, as on Windows.
// A system header, like the Qt headers it stands among: its warnings are not the project's.
#pragma GCC system_header
#if __has_include_next(<QtGui/qwindowdefs_win.h>)
#include_next <QtGui/qwindowdefs_win.h>
#elif !defined(QWINDOWDEFS_WIN_H)
#define QWINDOWDEFS_WIN_H
#ifndef STRICT
#define STRICT
#endif
#define MAROVINE_CHECK_HANDLE(name) \
    struct name##__; \
    typedef struct name##__ *name
MAROVINE_CHECK_HANDLE(HINSTANCE);
MAROVINE_CHECK_HANDLE(HDC);
MAROVINE_CHECK_HANDLE(HWND);
MAROVINE_CHECK_HANDLE(HFONT);
MAROVINE_CHECK_HANDLE(HPEN);
MAROVINE_CHECK_HANDLE(HBRUSH);
MAROVINE_CHECK_HANDLE(HBITMAP);
MAROVINE_CHECK_HANDLE(HICON);
MAROVINE_CHECK_HANDLE(HPALETTE);
MAROVINE_CHECK_HANDLE(HRGN);
MAROVINE_CHECK_HANDLE(HMONITOR);
MAROVINE_CHECK_HANDLE(HGLRC);
#undef MAROVINE_CHECK_HANDLE
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef long HRESULT;
typedef struct tagMSG MSG;
#endif
