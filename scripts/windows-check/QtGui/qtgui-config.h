// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Overlay for scripts/check-windows-build.sh, found before Debian's Qt headers. Those were
// configured for Linux; the check compiles for Windows against them, and only this mismatch
// would make it compile code a Windows Qt never builds.
// A system header, like the Qt headers it stands among: its warnings are not the project's.
#pragma GCC system_header
#include_next <QtGui/qtgui-config.h>

// A Windows Qt has no X11 platform plugin, so code under QT_CONFIG(xcb) is left out there (and
// the xcb headers it includes are not on Windows at all).
#undef QT_FEATURE_xcb
#define QT_FEATURE_xcb -1
