// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef WAYLANDDISPLAY_H
#define WAYLANDDISPLAY_H

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A Wayland desktop of the test's own: weston on its X11 backend, inside an Xvfb of its own, so
// that it has a seat and real keyboard and pointer input reaches it through xdotool on that X
// display. Its socket lives in a runtime folder of its own, so that two suites can each have one.
class WaylandDisplay
{
public:
    ~WaylandDisplay();

    // Xvfb, weston, xdotool and Qt's Wayland platform plugin.
    static bool available();

    // False when the X server or the compositor did not come up; output size in pixels.
    bool start(const QSize &size = QSize(1280, 800));

    // What a Wayland client of this desktop needs, the protocol log of its client side on its
    // standard error included; no X display, so that it cannot fall back to X11.
    QProcessEnvironment clientEnvironment(const QProcessEnvironment &base) const;

    // Real input, through the X window weston draws its output into.
    bool xdotool(const QStringList &args) const;

private:
    QTemporaryDir m_runtime;
    QString m_xDisplay;
    QString m_socket;
    QProcess m_server;
    QProcess m_compositor;
};

#endif // WAYLANDDISPLAY_H
