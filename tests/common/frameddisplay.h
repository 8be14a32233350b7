// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef FRAMEDDISPLAY_H
#define FRAMEDDISPLAY_H

#include <QList>
#include <QProcess>
#include <QSize>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

// A display of its own with a window manager that frames windows, so that the outer frame is
// larger than the client area. The test display has no window manager, and one started there
// could outlive a crashed test and change every test after it.
class FramedDisplay
{
public:
    ~FramedDisplay();

    static bool available();

    // A monitor of the display: its name, and its place in the screen's pixels.
    struct Monitor
    {
        QString name;
        QRect geometry;
        bool primary = false;
    };

    // A screen divided into monitors, and the scale factor the program runs at (empty for none).
    // primary is the primary monitor in the screen's own pixels; slack is how far off a window
    // edge may be there: none, but at a fractional scale, where a pixel of the program's is not a
    // whole number of the screen's.
    struct Layout
    {
        QString name;
        QSize screen;
        QList<Monitor> monitors;
        QString scaleFactor;
        QRect primary;
        int slack = 0;
    };

    // One monitor; primary left, right and lower of another; scales 2 and 1.5.
    static QList<Layout> layouts();
    // A test's data: a "layout" column with a row for each of them.
    static void addLayoutRows();

    // ":N", or empty when the server or the window manager did not come up (error() says why).
    // One screen of
    // screenSize pixels; monitors, when given, divide it the way RandR describes several monitors
    // side by side, and the window manager starts after them.
    QString start(const QSize &screenSize = QSize(1024, 768), const QList<Monitor> &monitors = {});
    QString start(const Layout &layout) { return start(layout.screen, layout.monitors); }
    QString error() const { return m_error; }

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
    QString m_error;
    // The window manager's home: no user settings, nothing shared with another run.
    QTemporaryDir m_home;
    QByteArray m_previousDisplay;
    QByteArray m_previousAuthority;
    bool m_used = false;
    QProcess m_server;
    QProcess m_windowManager;
};

#endif // FRAMEDDISPLAY_H
