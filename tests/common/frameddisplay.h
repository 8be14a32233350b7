// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef FRAMEDDISPLAY_H
#define FRAMEDDISPLAY_H

#include <QProcess>
#include <QRect>
#include <QString>

// A display of its own with a window manager that frames windows, so that the outer frame is
// larger than the client area. The test display has no window manager, and one started there
// could outlive a crashed test and change every test after it.
class FramedDisplay
{
public:
    ~FramedDisplay();

    static bool available();

    // ":N", or empty when the server or the window manager did not come up. A 1024 x 768 screen.
    QString start();

    // From here on the programs this process starts (the program, xdotool, xprop) go to the
    // framed display, while this process stays on the display it is connected to. Undone when
    // the FramedDisplay goes.
    void useForChildren();

    // The outer rectangle of an X window as the window manager framed it (client rectangle plus
    // _NET_FRAME_EXTENTS), read on the display of the environment; null when it is not framed.
    static QRect outerFrame(const QString &window, QRect *client = nullptr);

    // What a command printed on its standard output.
    static QString output(const QString &program, const QStringList &args);

private:
    QString m_display;
    QByteArray m_previousDisplay;
    QByteArray m_previousAuthority;
    bool m_used = false;
    QProcess m_server;
    QProcess m_windowManager;
};

#endif // FRAMEDDISPLAY_H
