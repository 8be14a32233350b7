// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef FRAMEDDISPLAY_H
#define FRAMEDDISPLAY_H

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QProcess>
#include <QSize>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A display of its own with a window manager that frames windows, so that the outer frame is
// larger than the client area. The test display has no window manager, and one started there
// could outlive a crashed test and change every test after it. The window manager is one that
// Debian ships, as a user runs it, each with a runtime folder and a session bus of its own, so
// that suites under several of them run at once.
class FramedDisplay
{
public:
    ~FramedDisplay();

    enum class WindowManager { Openbox, Mutter, KWin, Xfwm4, IceWM, Marco, Metacity, GnomeShell };
    // Its name, as in MAROVINE_TEST_WINDOW_MANAGER and in the rows' names.
    static QString name(WindowManager windowManager);
    // The window manager a suite's rows run under: MAROVINE_TEST_WINDOW_MANAGER (openbox,
    // mutter, kwin, xfwm4, icewm, marco, metacity, gnome-shell), openbox when unset; nothing for
    // a name it does not know.
    static std::optional<WindowManager> windowManagerToTest();

    static bool available(WindowManager windowManager = WindowManager::Openbox);

    // A monitor of the display: its name, its place in the screen's pixels, and the screen's
    // one output when it shows that ("screen"; by default the primary monitor does).
    struct Monitor
    {
        QString name;
        QRect geometry;
        bool primary = false;
        QString output = {};
    };

    // A screen divided into monitors, and the scale factor the program runs at (empty for none).
    // primary is the primary monitor in the screen's own pixels; slack is how far off a window
    // edge may be there: none, but at a fractional scale, where a pixel of the program's is not a
    // whole number of the screen's.
    // dock is the height of a dock along the screen's bottom edge, which asks the window
    // manager to keep it clear of windows (_NET_WM_STRUT_PARTIAL); none for 0.
    struct Layout
    {
        QString name;
        QSize screen;
        QList<Monitor> monitors;
        QString scaleFactor;
        QRect primary;
        int slack = 0;
        int dock = 0;
    };

    // One monitor; primary left, right and lower of another; scales 2 and 1.5; a bottom dock.
    // Under window managers other than openbox: one monitor, the primary lower, the dock.
    static QList<Layout> layouts(WindowManager windowManager = WindowManager::Openbox);
    // A test's data: a "layout" column with a row for each layout of windowManagerToTest(),
    // and a "windowManager" column; a failing row when the variable names none.
    static void addLayoutRows();

    // ":N", or empty when the server or the window manager did not come up (error() says why).
    // One screen of
    // screenSize pixels; monitors, when given, divide it the way RandR describes several monitors
    // side by side, and the window manager starts after them.
    QString start(const QSize &screenSize = QSize(1024, 768), const QList<Monitor> &monitors = {},
                  WindowManager windowManager = WindowManager::Openbox, int dock = 0);
    QString start(const Layout &layout, WindowManager windowManager = WindowManager::Openbox)
    {
        return start(layout.screen, layout.monitors, windowManager, layout.dock);
    }
    QString error() const { return m_error; }

    // Changes made while the program runs, as a desktop's monitors and panels change.
    // The xrandr arguments that make the monitor (--setmonitor, as start() makes them).
    static QStringList monitorArguments(const Monitor &monitor);
    // Runs xrandr on the framed display; false when it fails.
    bool xrandr(const QStringList &args) const;
    // Puts a dock of that height along the screen's bottom edge now, as a panel that starts
    // after the program; false when there is one already or it cannot be made.
    bool addDock(int height);

    // The part of primary that the window manager lets windows cover (primary less its
    // _NET_WORKAREA), read on the framed display once the window manager has published it.
    QRect availableArea(const QRect &primary) const;

    // From here on the programs this process starts (the program, xdotool, xprop) go to the
    // framed display, its runtime folder and session bus, while this process stays on the
    // display it is connected to. Undone when the FramedDisplay goes.
    void useForChildren();
    // For a test whose programs need a window manager: one openbox screen, used for children
    // from here on. Skips the test where Xvfb, xrandr or openbox is missing and fails it where
    // the display does not come up; false when the test must return.
    bool startForChildren();

    // The outer rectangle of an X window as the window manager framed it (client rectangle plus
    // _NET_FRAME_EXTENTS), read on the display of the environment; null when it is not framed.
    static QRect outerFrame(const QString &window, QRect *client = nullptr);

    // The window's _NET_WM_STATE, as the window manager keeps it.
    static QStringList windowStates(const QString &window);
    // Maximizes the window (or takes back its maximized state) as its title bar's button does:
    // by asking the window manager (wmctrl).
    static bool changeWindowStates(const QString &window, bool maximize);

    // Asks the window manager to close the window, as its close box does (wmctrl -c).
    static bool closeWindow(const QString &window);

    // The window manager ends as a crash ends it (SIGKILL), and comes back as a session brings
    // it back: the same program on the same display, taking the windows over again. False when
    // it did not end, or did not take the display.
    bool killWindowManager();
    bool restartWindowManager();

    // What a command printed on its standard output.
    static QString output(const QString &program, const QStringList &args);

private:
    std::optional<QRect> workArea() const;
    // A bus daemon's address, empty when it did not come up.
    static QString startBus(QProcess &bus, const QProcessEnvironment &env);
    // Closes gnome-shell's overview on the session bus of env; false when it stays open.
    static bool leaveOverview(const QProcessEnvironment &env);
    bool startDock(const QString &display, const QSize &screenSize, int height);

    QString m_display;
    QSize m_screenSize;
    QString m_error;
    // The window manager's home: no user settings, nothing shared with another run.
    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
    QString m_busAddress;
    QList<QPair<QByteArray, QByteArray>> m_previous;
    bool m_used = false;
    QProcess m_server;
    QProcess m_sessionBus;
    QProcess m_systemBus;
    QProcess m_windowManager;
    // The dock's own connection to the framed display; the dock goes with it.
    void *m_dockConnection = nullptr;
};

Q_DECLARE_METATYPE(FramedDisplay::Layout)
Q_DECLARE_METATYPE(FramedDisplay::WindowManager)

#endif // FRAMEDDISPLAY_H
