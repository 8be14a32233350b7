// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frameddisplay.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr FramedDisplay::WindowManager allWindowManagers[] = {
    FramedDisplay::WindowManager::Openbox, FramedDisplay::WindowManager::Mutter,
    FramedDisplay::WindowManager::KWin, FramedDisplay::WindowManager::Xfwm4,
    FramedDisplay::WindowManager::IceWM, FramedDisplay::WindowManager::Marco,
    FramedDisplay::WindowManager::Metacity, FramedDisplay::WindowManager::GnomeShell,
};

QString programOf(FramedDisplay::WindowManager windowManager)
{
    switch (windowManager) {
    case FramedDisplay::WindowManager::Openbox:
        return u"openbox"_s;
    case FramedDisplay::WindowManager::Mutter:
        return u"mutter"_s;
    case FramedDisplay::WindowManager::KWin:
        return u"kwin_x11"_s;
    case FramedDisplay::WindowManager::Xfwm4:
        return u"xfwm4"_s;
    case FramedDisplay::WindowManager::IceWM:
        return u"icewm"_s;
    case FramedDisplay::WindowManager::Marco:
        return u"marco"_s;
    case FramedDisplay::WindowManager::Metacity:
        return u"metacity"_s;
    case FramedDisplay::WindowManager::GnomeShell:
        return u"gnome-shell"_s;
    }
    return {};
}

// Each as its desktop session starts it, less what needs a session manager.
QStringList argumentsOf(FramedDisplay::WindowManager windowManager)
{
    switch (windowManager) {
    case FramedDisplay::WindowManager::Openbox:
        return { u"--sm-disable"_s };
    case FramedDisplay::WindowManager::Mutter:
        // mutter on its own is the X11 window manager of GNOME's X11 session (gnome-shell is
        // mutter with the shell's panels on top).
        return { u"--x11"_s, u"--replace"_s, u"--sm-disable"_s };
    case FramedDisplay::WindowManager::KWin:
        // Its frames are the Breeze decoration's (kwin-style-breeze, which Plasma brings along):
        // without a decoration kwin draws none, and nothing here would be framed.
        return { u"--replace"_s };
    case FramedDisplay::WindowManager::Xfwm4:
        return { u"--replace"_s, u"--sm-client-disable"_s };
    case FramedDisplay::WindowManager::IceWM:
        // With its own taskbar, as it comes.
        return {};
    // MATE's and GNOME Flashback's. Both composite unless told not to, which on Xvfb, with no
    // graphics card, only costs time.
    case FramedDisplay::WindowManager::Marco:
        return { u"--replace"_s, u"--sm-disable"_s, u"--no-composite"_s };
    case FramedDisplay::WindowManager::Metacity:
        return { u"--replace"_s, u"--sm-disable"_s, u"--compositor=none"_s };
    case FramedDisplay::WindowManager::GnomeShell:
        // GNOME's X11 session: mutter with the shell's top bar. It always composites.
        return { u"--x11"_s, u"--replace"_s, u"--sm-disable"_s };
    }
    return {};
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply
            = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

} // namespace

FramedDisplay::~FramedDisplay()
{
    if (m_used) {
        for (const auto &[name, value] : std::as_const(m_previous)) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }
    if (m_dockConnection)
        xcb_disconnect(static_cast<xcb_connection_t *>(m_dockConnection));
    for (QProcess *process : { &m_windowManager, &m_systemBus, &m_sessionBus, &m_server }) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }
}

QString FramedDisplay::name(WindowManager windowManager)
{
    return windowManager == WindowManager::KWin ? u"kwin"_s : programOf(windowManager);
}

std::optional<FramedDisplay::WindowManager> FramedDisplay::windowManagerToTest()
{
    const QString wanted = qEnvironmentVariable("MAROVINE_TEST_WINDOW_MANAGER", u"openbox"_s);
    for (const WindowManager windowManager : allWindowManagers) {
        if (name(windowManager) == wanted)
            return windowManager;
    }
    return std::nullopt;
}

void FramedDisplay::addLayoutRows()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<WindowManager>("windowManager");
    const std::optional<WindowManager> windowManager = windowManagerToTest();
    if (!windowManager) {
        // An empty layout, for the test to fail on.
        QTest::newRow("MAROVINE_TEST_WINDOW_MANAGER names no known window manager")
                << Layout() << WindowManager::Openbox;
        return;
    }
    for (const Layout &layout : layouts(*windowManager)) {
        QTest::newRow(qPrintable(name(*windowManager) + u", "_s + layout.name))
                << layout << *windowManager;
    }
}

QList<FramedDisplay::Layout> FramedDisplay::layouts(WindowManager windowManager)
{
    const QRect small(0, 0, 1024, 768);
    const QRect large(0, 0, 2560, 1600);
    const Layout one { u"one monitor"_s, small.size(), {}, {}, small };
    // The primary monitor lower than its neighbour, off the origin both ways: its top edge is
    // inside the neighbour's height, so a frame above it is on no monitor at all.
    const Layout lower { u"primary lower, off the origin"_s,
                         { 3200, 1200 },
                         { { u"A"_s, { 0, 0, 1280, 1024 }, false },
                           { u"B"_s, { 1280, 120, 1920, 1080 }, true } },
                         {},
                         { 1280, 120, 1920, 1080 } };
    Layout dock { u"bottom dock"_s, small.size(), {}, {}, small };
    dock.dock = 32;
    if (windowManager != WindowManager::Openbox)
        return { one, lower, dock };
    return {
        one,
        { u"primary on the left"_s,
          { 2304, 1024 },
          { { u"A"_s, small, true }, { u"B"_s, { 1024, 0, 1280, 1024 }, false } },
          {},
          small },
        { u"primary on the right"_s,
          { 2304, 1024 },
          { { u"A"_s, { 0, 0, 1280, 1024 }, false }, { u"B"_s, { 1280, 0, 1024, 768 }, true } },
          {},
          { 1280, 0, 1024, 768 } },
        lower,
        { u"scale 2"_s, large.size(), {}, u"2"_s, large },
        { u"scale 1.5"_s, large.size(), {}, u"1.5"_s, large, 1 },
        dock,
    };
}

bool FramedDisplay::available(WindowManager windowManager)
{
    return !QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty()
            && !QStandardPaths::findExecutable(programOf(windowManager)).isEmpty()
            && !QStandardPaths::findExecutable(u"xrandr"_s).isEmpty()
            && !QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty();
}

QString FramedDisplay::startBus(QProcess &bus, const QProcessEnvironment &env)
{
    bus.setProcessEnvironment(env);
    bus.start(u"dbus-daemon"_s, { u"--session"_s, u"--nofork"_s, u"--print-address=1"_s });
    QByteArray address;
    const bool announced = QTest::qWaitFor(
            [&] {
                address += bus.readAllStandardOutput();
                return address.contains('\n') || bus.state() == QProcess::NotRunning;
            },
            20000);
    if (!announced || !address.contains('\n'))
        return {};
    return QString::fromLatin1(address.trimmed());
}

bool FramedDisplay::startDock(const QString &display, const QSize &screenSize, int height)
{
    // A dock of the program's own along the bottom edge, as a desktop's panel is: the window
    // manager keeps the strut it asks for clear of windows.
    xcb_connection_t *c = xcb_connect(display.toLatin1().constData(), nullptr);
    m_dockConnection = c;
    if (xcb_connection_has_error(c))
        return false;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t dock = xcb_generate_id(c);
    const quint32 background = screen->black_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, dock, screen->root, 0,
                      qint16(screenSize.height() - height), quint16(screenSize.width()),
                      quint16(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, &background);
    const xcb_atom_t type = internAtom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, internAtom(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &type);
    // left, right, top, bottom, then the start and end of each along its edge
    const quint32 strut[12] = { 0, 0, 0, quint32(height), 0, 0, 0, 0, 0, 0, 0,
                                quint32(screenSize.width() - 1) };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, internAtom(c, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, internAtom(c, "_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, strut);
    static constexpr char title[] = "dock";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::strlen(title), title);
    xcb_map_window(c, dock);
    return xcb_flush(c) > 0;
}

std::optional<QRect> FramedDisplay::workArea() const
{
    const QString area = output(u"xprop"_s,
                                { u"-display"_s, m_display, u"-root"_s, u"_NET_WORKAREA"_s });
    if (!area.contains(u'='))
        return std::nullopt;
    const QStringList parts = area.section(u'=', 1).split(u',');
    if (parts.size() < 4)
        return std::nullopt;
    return QRect(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(),
                 parts[2].trimmed().toInt(), parts[3].trimmed().toInt());
}

QRect FramedDisplay::availableArea(const QRect &primary) const
{
    const std::optional<QRect> area = workArea();
    return area ? primary.intersected(*area) : primary;
}

bool FramedDisplay::leaveOverview(const QProcessEnvironment &env)
{
    const auto overview = [&env](const QStringList &call) {
        QProcess dbusSend;
        dbusSend.setProcessEnvironment(env);
        dbusSend.start(u"dbus-send"_s,
                       QStringList { u"--session"_s, u"--print-reply"_s,
                                     u"--dest=org.gnome.Shell"_s, u"/org/gnome/Shell"_s }
                               + call);
        dbusSend.waitForFinished(10000);
        return QString::fromLatin1(dbusSend.readAllStandardOutput());
    };
    const auto active = [&] {
        return overview({ u"org.freedesktop.DBus.Properties.Get"_s, u"string:org.gnome.Shell"_s,
                          u"string:OverviewActive"_s })
                .contains(u"boolean true"_s);
    };
    // Shown once the shell has started, a while after it has taken the display; asked to close
    // until it has.
    if (!QTest::qWaitFor(active, 20000))
        return false;
    const auto close = [&] {
        if (!active())
            return true;
        overview({ u"org.freedesktop.DBus.Properties.Set"_s, u"string:org.gnome.Shell"_s,
                   u"string:OverviewActive"_s, u"variant:boolean:false"_s });
        return false;
    };
    return QTest::qWaitFor(close, 20000);
}

QString FramedDisplay::start(const QSize &screenSize, const QList<Monitor> &monitors,
                             WindowManager windowManager, int dock)
{
    const auto failed = [this](const QString &why, QProcess &process) {
        m_error = why + u": "_s + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return QString();
    };
    // -displayfd 1: the server picks a free display and writes its number on stdout. -noreset:
    // the monitors set below would go when their client disconnects.
    m_server.start(u"Xvfb"_s,
                   { u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s,
                     u"%1x%2x24"_s.arg(screenSize.width()).arg(screenSize.height()), u"-noreset"_s,
                     u"-nolisten"_s, u"tcp"_s });
    if (!m_server.waitForStarted(10000))
        return failed(u"Xvfb did not start"_s, m_server);
    QString number;
    const bool announced = QTest::qWaitFor(
            [&] {
                number += QString::fromLatin1(m_server.readAllStandardOutput());
                return number.contains(u'\n') || m_server.state() != QProcess::Running;
            },
            20000);
    if (!announced || !number.contains(u'\n'))
        return failed(u"Xvfb gave no display number"_s, m_server);
    const QString display = u':' + number.trimmed();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display);
    env.remove(u"XAUTHORITY"_s);

    for (const Monitor &monitor : monitors) {
        QProcess xrandr;
        xrandr.setProcessEnvironment(env);
        const QStringList args = monitorArguments(monitor);
        xrandr.start(u"xrandr"_s, args);
        if (!xrandr.waitForFinished(10000) || xrandr.exitCode() != 0)
            return failed(u"xrandr "_s + args.join(u' ') + u" failed"_s, xrandr);
    }

    // The dock is there before the window manager, which takes it over as it starts: one
    // mapped just after a window manager has announced itself may come before it watches for
    // new windows, and stay unmanaged.
    m_screenSize = screenSize;
    if (dock > 0 && !startDock(display, screenSize, dock)) {
        m_error = u"no dock on display "_s + display;
        return {};
    }
    env.insert(u"HOME"_s, m_home.path());
    for (const QString &variable :
         { u"XDG_CONFIG_HOME"_s, u"XDG_CACHE_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_STATE_HOME"_s,
           u"XDG_CURRENT_DESKTOP"_s, u"XDG_SESSION_TYPE"_s, u"DESKTOP_SESSION"_s,
           u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"QT_SCALE_FACTOR"_s })
        env.remove(variable);
    if (!m_runtime.isValid())
        return failed(u"no runtime folder"_s, m_server);
    QFile::setPermissions(m_runtime.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    m_busAddress = startBus(m_sessionBus, env);
    if (m_busAddress.isEmpty())
        return failed(u"no session bus"_s, m_sessionBus);
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);
    // gnome-shell gives up at start without a system bus to ask for the login manager on; one of
    // its own, with no services on it, keeps it from the machine's.
    if (windowManager == WindowManager::GnomeShell) {
        const QString systemBus = startBus(m_systemBus, env);
        if (systemBus.isEmpty())
            return failed(u"no system bus"_s, m_systemBus);
        env.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, systemBus);
    }
    // Xvfb has no graphics card: kwin would composite through the CPU, which only costs time.
    if (windowManager == WindowManager::KWin)
        env.insert(u"KWIN_COMPOSE"_s, u"N"_s);
    const QString program = programOf(windowManager);
    QStringList arguments = argumentsOf(windowManager);
    // xfwm4 composites unless told not to, for the same cost.
    if (windowManager == WindowManager::Xfwm4)
        arguments << u"--compositor=off"_s;
    // marco and metacity keep their settings in GSettings, which in a desktop session is dconf,
    // whose daemon would start on the session bus to keep them under the temporary home. A key
    // file there holds them instead, and names marco's theme: its own default, Menta, comes with
    // MATE's themes (mate-themes, 80 MB with GTK 2 engines and icons), and without it marco tries
    // every theme it finds, openbox's and xfwm4's too, warns for each, and frames with the first
    // that loads. ClearlooksRe is one marco ships. metacity draws with GTK's built-in Adwaita.
    if (windowManager == WindowManager::Marco || windowManager == WindowManager::Metacity) {
        const QString folder = QDir(m_home.path()).filePath(u".config/glib-2.0/settings"_s);
        QFile keyFile(QDir(folder).filePath(u"keyfile"_s));
        if (!QDir().mkpath(folder) || !keyFile.open(QIODevice::WriteOnly)) {
            m_error = u"no settings file in "_s + folder;
            return {};
        }
        if (windowManager == WindowManager::Marco)
            keyFile.write("[org/mate/marco/general]\ntheme='ClearlooksRe'\n");
        keyFile.close();
        env.insert(u"GSETTINGS_BACKEND"_s, u"keyfile"_s);
    }
    m_windowManager.setProcessEnvironment(env);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    // What it says goes to a file of the runtime folder, read only when it fails.
    m_windowManager.setStandardErrorFile(QDir(m_runtime.path()).filePath(u"wm.log"_s));
    m_windowManager.start(program, arguments);
    if (!m_windowManager.waitForStarted(10000))
        return failed(program + u" did not start"_s, m_windowManager);
    const auto windowManagerLog = [this] {
        QFile log(QDir(m_runtime.path()).filePath(u"wm.log"_s));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000))
                                             : QString();
    };
    // Ready once it has announced itself on the root window.
    const bool managing = QTest::qWaitFor(
            [&] {
                if (m_windowManager.state() != QProcess::Running)
                    return true;
                QProcess xprop;
                xprop.setProcessEnvironment(env);
                xprop.start(u"xprop"_s,
                            { u"-display"_s, display, u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s });
                xprop.waitForFinished(5000);
                return xprop.readAllStandardOutput().contains("window id");
            },
            20000);
    if (!managing || m_windowManager.state() != QProcess::Running) {
        m_error = program + u" did not take display "_s + display + u": "_s + windowManagerLog();
        return {};
    }
    m_display = display;
    // The window manager takes a dock's strut off its work area once it has seen the dock, IceWM
    // its own taskbar's once the taskbar is up, a while after IceWM has taken the display, and
    // gnome-shell its top bar's. (kwin publishes no work area at all while nothing asks for a
    // strut.)
    const bool bottom = dock > 0 || windowManager == WindowManager::IceWM;
    const bool top = windowManager == WindowManager::GnomeShell;
    const bool published = (!bottom && !top) || QTest::qWaitFor(
            [&] {
                const std::optional<QRect> area = workArea();
                return area && (!bottom || area->bottom() < screenSize.height() - qMax(dock, 1))
                        && (!top || area->top() > 0);
            },
            20000);
    if (!published) {
        m_display.clear();
        m_error = program + u" published no work area on display "_s + display;
        return {};
    }
    // gnome-shell opens its overview at start, as GNOME greets a user, and windows opened then
    // stay behind it, never active: it is closed as the user would, here through the shell's own
    // OverviewActive property on the session bus.
    if (windowManager == WindowManager::GnomeShell && !leaveOverview(env)) {
        m_display.clear();
        m_error = program + u" did not leave its overview on display "_s + display;
        return {};
    }
    // The first key a test sends through XTEST switches the server's keyboard over to the XTEST
    // device, and every client is told the keyboard map changed: openbox then drops its key
    // bindings and takes them anew, and an Alt+F4 sent at that moment reaches the window instead
    // of openbox. A key sent now makes that switch before any window exists; openbox has taken its
    // bindings anew by the time it frames the first window, as it reads its events in order.
    QProcess warmUp;
    warmUp.setProcessEnvironment(env);
    warmUp.start(u"xdotool"_s, { u"key"_s, u"shift"_s });
    if (!warmUp.waitForFinished(10000) || warmUp.exitCode() != 0) {
        m_display.clear();
        return failed(u"xdotool could not type on display "_s + display, warmUp);
    }
    return m_display;
}

QStringList FramedDisplay::monitorArguments(const Monitor &monitor)
{
    // The screen's one output goes to the primary monitor; the others have none, as xrandr
    // allows. Sizes in millimetres are made up at 96 dots an inch.
    const QRect &g = monitor.geometry;
    const QString spec = u"%1/%2x%3/%4+%5+%6"_s.arg(g.width())
                                 .arg(g.width() * 254 / 960)
                                 .arg(g.height())
                                 .arg(g.height() * 254 / 960)
                                 .arg(g.x())
                                 .arg(g.y());
    const QString output = !monitor.output.isEmpty() ? monitor.output
            : monitor.primary                        ? u"screen"_s
                                                     : u"none"_s;
    return { u"--setmonitor"_s, (monitor.primary ? u"*"_s : QString()) + monitor.name, spec,
             output };
}

bool FramedDisplay::xrandr(const QStringList &args) const
{
    if (m_display.isEmpty())
        return false;
    QProcess xrandr;
    xrandr.start(u"xrandr"_s, QStringList { u"-display"_s, m_display } + args);
    return xrandr.waitForFinished(10000) && xrandr.exitStatus() == QProcess::NormalExit
            && xrandr.exitCode() == 0;
}

bool FramedDisplay::addDock(int height)
{
    return !m_display.isEmpty() && !m_dockConnection && height > 0
            && startDock(m_display, m_screenSize, height);
}

bool FramedDisplay::startForChildren()
{
    if (!available()) {
        QTest::qSkip("needs Xvfb, xrandr and openbox (scripts/install-deps.sh installs them)",
                     __FILE__, __LINE__);
        return false;
    }
    if (start().isEmpty()) {
        QTest::qFail(qPrintable(u"no framed display: "_s + error()), __FILE__, __LINE__);
        return false;
    }
    useForChildren();
    return true;
}

void FramedDisplay::useForChildren()
{
    if (m_display.isEmpty())
        return;
    static constexpr const char *variables[]
            = { "DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS" };
    if (!m_used) {
        for (const char *variable : variables) {
            m_previous.append({ variable,
                                qEnvironmentVariableIsSet(variable) ? qgetenv(variable)
                                                                    : QByteArray() });
        }
        m_used = true;
    }
    qputenv("DISPLAY", m_display.toLatin1());
    qunsetenv("XAUTHORITY");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toLatin1());
}

QRect FramedDisplay::outerFrame(const QString &window, QRect *client)
{
    const QString info = output(u"xwininfo"_s, { u"-id"_s, window });
    const auto value = [&](const QString &label) {
        const QRegularExpressionMatch match
                = QRegularExpression(label + u":\\s*(-?\\d+)"_s).match(info);
        return match.captured(1).toInt();
    };
    const QRect inner(value(u"Absolute upper-left X"_s), value(u"Absolute upper-left Y"_s),
                      value(u"Width"_s), value(u"Height"_s));
    if (client)
        *client = inner;
    const QString extents = output(u"xprop"_s, { u"-id"_s, window, u"_NET_FRAME_EXTENTS"_s });
    const QStringList parts = extents.section(u'=', 1).split(u',');
    if (parts.size() != 4)
        return {};
    const QMargins frame(parts[0].trimmed().toInt(), parts[2].trimmed().toInt(),
                         parts[1].trimmed().toInt(), parts[3].trimmed().toInt());
    return inner.marginsAdded(frame);
}

QStringList FramedDisplay::windowStates(const QString &window)
{
    const QString states = output(u"xprop"_s, { u"-id"_s, window, u"_NET_WM_STATE"_s });
    QStringList names = states.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    for (QString &name : names)
        name = name.trimmed();
    return names;
}

bool FramedDisplay::changeWindowStates(const QString &window, bool maximize)
{
    QProcess wmctrl;
    wmctrl.start(u"wmctrl"_s,
                 { u"-i"_s, u"-r"_s, window, u"-b"_s,
                   (maximize ? u"add"_s : u"remove"_s) + u",maximized_vert,maximized_horz"_s });
    return wmctrl.waitForFinished(10000) && wmctrl.exitStatus() == QProcess::NormalExit
            && wmctrl.exitCode() == 0;
}

bool FramedDisplay::closeWindow(const QString &window)
{
    QProcess wmctrl;
    wmctrl.start(u"wmctrl"_s, { u"-i"_s, u"-c"_s, window });
    return wmctrl.waitForFinished(10000) && wmctrl.exitStatus() == QProcess::NormalExit
            && wmctrl.exitCode() == 0;
}

bool FramedDisplay::killWindowManager()
{
    m_windowManager.kill();
    return m_windowManager.waitForFinished(10000);
}

bool FramedDisplay::restartWindowManager()
{
    m_windowManager.start();
    if (!m_windowManager.waitForStarted(10000))
        return false;
    // The dead one's check window is still named on the root window, and the new one may get the
    // same id: it manages the display once the window named there exists again.
    const auto managing = [this] {
        const QString named = output(u"xprop"_s,
                                     { u"-display"_s, m_display, u"-root"_s,
                                       u"_NET_SUPPORTING_WM_CHECK"_s })
                                      .section(u'#', 1)
                                      .trimmed();
        if (named.isEmpty())
            return false;
        QProcess xprop;
        xprop.start(u"xprop"_s, { u"-display"_s, m_display, u"-id"_s, named, u"_NET_WM_NAME"_s });
        return xprop.waitForFinished(5000) && xprop.exitStatus() == QProcess::NormalExit
                && xprop.exitCode() == 0;
    };
    return QTest::qWaitFor(
                   [&] { return m_windowManager.state() != QProcess::Running || managing(); },
                   20000)
            && m_windowManager.state() == QProcess::Running;
}

QString FramedDisplay::output(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}
