// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef WINDOWSYSTEM_H
#define WINDOWSYSTEM_H

#include <QGuiApplication>

// Wayland's platform plugins are "wayland", "wayland-egl" and the like. A Wayland client can
// neither place its windows nor learn their frames, and its Qt versions differ in what they
// forward to the compositor, so several rooms ask.
inline bool onWayland()
{
    return QGuiApplication::platformName().startsWith(u"wayland");
}

#endif // WINDOWSYSTEM_H
