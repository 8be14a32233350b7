// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "waylanddisplay.h"

#include <algorithm>

#include <QCoreApplication>
#include <QHash>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The X screen is larger than weston's window at its top left by this much, room for the pointer
// beside the window.
constexpr int beside = 64;

const QString remoteDesktopService = u"org.gnome.Mutter.RemoteDesktop"_s;
const QString remoteDesktopSession = u"org.gnome.Mutter.RemoteDesktop.Session"_s;
// Linux's code for the left mouse button, which mutter's remote-desktop interface takes.
constexpr int leftButton = 0x110;
constexpr quint32 shiftKeysym = 0xffe1;

// The X keysyms of the keys the tests press, for mutter's remote-desktop interface.
quint32 keysym(const QString &name)
{
    static const QHash<QString, quint32> keysyms {
        { u"Escape"_s, 0xff1b }, { u"Return"_s, 0xff0d }, { u"Up"_s, 0xff52 },
        { u"Down"_s, 0xff54 },   { u"alt"_s, 0xffe9 },    { u"F4"_s, 0xffc1 },
    };
    if (name.size() == 1 && name.at(0).unicode() < 0x80)
        return name.at(0).unicode();
    return keysyms.value(name);
}

// Linux's codes of the same keys, for kwin's fake-input protocol.
int keycode(const QString &name)
{
    static const QHash<QString, int> keycodes {
        { u"Escape"_s, 1 }, { u"Return"_s, 28 }, { u"Up"_s, 103 }, { u"Down"_s, 108 },
        { u"alt"_s, 56 },   { u"F4"_s, 62 },     { u"x"_s, 45 },
    };
    return keycodes.value(name);
}

bool hasExecutable(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

const QString displayConfigService = u"org.gnome.Mutter.DisplayConfig"_s;

// mutter's monitor configuration as ApplyMonitorsConfig takes it: logical monitors, each at a
// place with its scale, transform and whether it is primary, and the monitors it shows, each by
// its connector and mode.
struct MonitorChoice
{
    QString connector;
    QString mode;
};

struct LogicalMonitor
{
    qint32 x = 0;
    qint32 y = 0;
    double scale = 1.0;
    quint32 transform = 0;
    bool primary = false;
    QList<MonitorChoice> monitors;
};

QDBusArgument &operator<<(QDBusArgument &argument, const MonitorChoice &choice)
{
    argument.beginStructure();
    argument << choice.connector << choice.mode << QVariantMap();
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, MonitorChoice &choice)
{
    QVariantMap properties;
    argument.beginStructure();
    argument >> choice.connector >> choice.mode >> properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const LogicalMonitor &logical)
{
    argument.beginStructure();
    argument << logical.x << logical.y << logical.scale << logical.transform << logical.primary
             << logical.monitors;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, LogicalMonitor &logical)
{
    argument.beginStructure();
    argument >> logical.x >> logical.y >> logical.scale >> logical.transform >> logical.primary
            >> logical.monitors;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(MonitorChoice)
Q_DECLARE_METATYPE(LogicalMonitor)

WaylandDisplay::WaylandDisplay() = default;

WaylandDisplay::~WaylandDisplay()
{
    if (m_connection && !m_session.isEmpty())
        remoteDesktop(u"Stop"_s, {});
    m_connection.reset();
    QDBusConnection::disconnectFromBus(u"marovine-wayland-desktop"_s);
    m_input.closeWriteChannel();
    for (QProcess *process : { &m_input, &m_compositorProcess, &m_server, &m_bus })
        stop(*process);
}

QString WaylandDisplay::name(Compositor compositor)
{
    switch (compositor) {
    case Compositor::Weston:
        return u"weston"_s;
    case Compositor::Mutter:
        return u"mutter"_s;
    case Compositor::KWin:
        return u"kwin_wayland"_s;
    }
    return {};
}

QString WaylandDisplay::missing(Compositor compositor)
{
    QStringList lacking;
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms"_s);
    if (platforms.entryList({ u"*qwayland-generic*"_s }).isEmpty())
        lacking << u"Qt's Wayland plugin"_s;
    QStringList tools { u"dbus-daemon"_s, name(compositor) };
    if (compositor == Compositor::Weston)
        tools << u"Xvfb"_s << u"xdotool"_s;
    for (const QString &tool : std::as_const(tools)) {
        if (!hasExecutable(tool))
            lacking << tool;
    }
    return lacking.join(u", "_s);
}

bool WaylandDisplay::start(Compositor compositor, const QSize &size, const QSize &second)
{
    if (!second.isEmpty() && compositor != Compositor::Mutter)
        return false;
    m_compositor = compositor;
    if (!m_runtime.isValid())
        return false;
    QFile::setPermissions(m_runtime.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_socket = u"marovine-test-%1"_s.arg(QCoreApplication::applicationPid());
    m_compositorProcess.setStandardOutputFile(QProcess::nullDevice());
    m_compositorProcess.setStandardErrorFile(QDir(m_runtime.path()).filePath(u"compositor.log"_s));
    if (!startBus())
        return false;
    switch (compositor) {
    case Compositor::Weston:
        return startWeston(size);
    case Compositor::Mutter:
        return startMutter(size, second);
    case Compositor::KWin:
        return startKWin(size);
    }
    return false;
}

QString WaylandDisplay::log() const
{
    QFile file(QDir(m_runtime.path()).filePath(u"compositor.log"_s));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

bool WaylandDisplay::startBus()
{
    // A session bus of the desktop's own: the compositor registers its services there, and the
    // program finds its desktop's bus as in a session.
    m_bus.start(u"dbus-daemon"_s,
                { u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s,
                  u"--address=unix:dir=%1"_s.arg(m_runtime.path()) });
    if (!m_bus.waitForStarted(10000))
        return false;
    QString address;
    const bool announced = QTest::qWaitFor(
            [&] {
                address += QString::fromLatin1(m_bus.readAllStandardOutput());
                return address.contains(u'\n') || m_bus.state() != QProcess::Running;
            },
            20000);
    m_busAddress = address.trimmed();
    return announced && !m_busAddress.isEmpty();
}

bool WaylandDisplay::waitForSocket()
{
    const QString socketPath = QDir(m_runtime.path()).filePath(m_socket);
    return QTest::qWaitFor(
                   [&] {
                       return m_compositorProcess.state() != QProcess::Running
                               || QFileInfo(socketPath).exists();
                   },
                   30000)
            && m_compositorProcess.state() == QProcess::Running;
}

bool WaylandDisplay::startWeston(const QSize &size)
{
    // -displayfd 1: the server picks a free display and writes its number on stdout.
    m_server.start(u"Xvfb"_s,
                   { u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s,
                     u"%1x%2x24"_s.arg(size.width() + beside).arg(size.height() + beside),
                     u"-nolisten"_s, u"tcp"_s });
    if (!m_server.waitForStarted(10000))
        return false;
    QString number;
    const bool announced = QTest::qWaitFor(
            [&] {
                number += QString::fromLatin1(m_server.readAllStandardOutput());
                return number.contains(u'\n');
            },
            20000);
    if (!announced)
        return false;
    m_xDisplay = u':' + number.trimmed();

    QProcessEnvironment env = clientEnvironment(QProcessEnvironment::systemEnvironment());
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.remove(u"WAYLAND_DEBUG"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    env.insert(u"DISPLAY"_s, m_xDisplay);
    m_compositorProcess.setProcessEnvironment(env);
    // --idle-time=0: it would lock its screen after a while without input.
    m_compositorProcess.start(u"weston"_s,
                              { u"--backend=x11-backend.so"_s, u"--no-config"_s,
                                u"--idle-time=0"_s, u"--socket=%1"_s.arg(m_socket),
                                u"--width=%1"_s.arg(size.width()),
                                u"--height=%1"_s.arg(size.height()) });
    if (!m_compositorProcess.waitForStarted(10000) || !waitForSocket())
        return false;
    // weston learns where the pointer is from the X server's enter and motion events on its own
    // window. Its window opens under the pointer, which has not moved; without an enter, weston
    // may go on taking the pointer for outside, and a test's clicks then reach no client. Once the
    // window is shown (the socket can come first), the pointer waits beside it, so that a test's
    // first move into it enters it.
    if (!xdotool({ u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--classname"_s, u"."_s }))
        return false;
    return xdotool({ u"mousemove"_s, QString::number(size.width() + beside / 2),
                     QString::number(size.height() + beside / 2) });
}

bool WaylandDisplay::startMutter(const QSize &size, const QSize &second)
{
    QProcessEnvironment env = clientEnvironment(QProcessEnvironment::systemEnvironment());
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.remove(u"WAYLAND_DEBUG"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    // Its settings as GNOME ships them (Alt+F4 closes a window), none of the machine's user's.
    env.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);
    m_compositorProcess.setProcessEnvironment(env);
    // --no-x11: a desktop of Wayland clients only; no Xwayland for the program to fall back to.
    QStringList arguments { u"--wayland"_s, u"--headless"_s, u"--no-x11"_s };
    for (const QSize &monitor : { size, second }) {
        if (!monitor.isEmpty())
            arguments << u"--virtual-monitor"_s
                      << u"%1x%2"_s.arg(monitor.width()).arg(monitor.height());
    }
    m_compositorProcess.start(u"mutter"_s, arguments << u"--wayland-display=%1"_s.arg(m_socket));
    m_second = second;
    if (!m_compositorProcess.waitForStarted(10000) || !waitForSocket())
        return false;

    // A headless mutter has no input device: a remote-desktop session adds a virtual keyboard
    // and pointer to its seat, as GNOME's remote desktop does for a remote user.
    m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_busAddress, u"marovine-wayland-desktop"_s));
    if (!m_connection->isConnected())
        return false;
    const bool registered = QTest::qWaitFor(
            [&] {
                return m_connection->interface()->isServiceRegistered(remoteDesktopService)
                        || m_compositorProcess.state() != QProcess::Running;
            },
            20000);
    if (!registered || m_compositorProcess.state() != QProcess::Running)
        return false;
    const QDBusReply<QDBusObjectPath> session = m_connection->call(QDBusMessage::createMethodCall(
            remoteDesktopService, u"/org/gnome/Mutter/RemoteDesktop"_s, remoteDesktopService,
            u"CreateSession"_s));
    if (!session.isValid())
        return false;
    m_session = session.value().path();
    if (!remoteDesktop(u"Start"_s, {}))
        return false;
    // Its virtual devices come with their first use: the keyboard with a Shift alone, which no
    // client takes for anything. The pointer starts where mutter puts it; moved far beyond the
    // top left corner, it stops there, at a place known.
    if (!remoteDesktop(u"NotifyKeyboardKeysym"_s, { shiftKeysym, true })
        || !remoteDesktop(u"NotifyKeyboardKeysym"_s, { shiftKeysym, false }))
        return false;
    m_pointer = QPoint(0, 0);
    return remoteDesktop(u"NotifyPointerMotionRelative"_s,
                         { -2.0 * size.width(), -2.0 * size.height() });
}

bool WaylandDisplay::startKWin(const QSize &size)
{
    // Debian gives kwin_wayland the file capability to raise its limits (cap_sys_resource). Where
    // that capability is not to be had, in a container, the kernel refuses to start the program
    // at all; a copy has no file capabilities and starts. It must keep the name: kwin loads its
    // own Qt platform plugin only into a program called kwin_wayland.
    const QString bin = QDir(m_runtime.path()).filePath(u"bin"_s);
    const QString copy = QDir(bin).filePath(u"kwin_wayland"_s);
    if (!QDir().mkpath(bin)
        || !QFile::copy(QStandardPaths::findExecutable(u"kwin_wayland"_s), copy))
        return false;
    QProcessEnvironment env = clientEnvironment(QProcessEnvironment::systemEnvironment());
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.remove(u"WAYLAND_DEBUG"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    // Its settings as KDE ships them, none of the machine's user's.
    env.insert(u"XDG_CONFIG_HOME"_s, QDir(m_runtime.path()).filePath(u"config"_s));
    // kwin offers fake input only to the programs its desktop files name; the test's helper has
    // none.
    env.insert(u"KWIN_WAYLAND_NO_PERMISSION_CHECKS"_s, u"1"_s);
    m_compositorProcess.setProcessEnvironment(env);
    m_compositorProcess.start(copy,
                              { u"--virtual"_s, u"--no-lockscreen"_s,
                                u"--socket=%1"_s.arg(m_socket),
                                u"--width=%1"_s.arg(size.width()),
                                u"--height=%1"_s.arg(size.height()) });
    if (!m_compositorProcess.waitForStarted(10000) || !waitForSocket())
        return false;
    QProcessEnvironment inputEnv = QProcessEnvironment::systemEnvironment();
    inputEnv.insert(u"WAYLAND_DISPLAY"_s, m_socket);
    inputEnv.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    inputEnv.remove(u"WAYLAND_DEBUG"_s);
    m_input.setProcessEnvironment(inputEnv);
    m_input.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_input.start(QStringLiteral(MAROVINE_FAKEINPUT), {});
    return m_input.waitForStarted(10000)
            && fakeInput({ u"move"_s, QString::number(size.width() - 1),
                           QString::number(size.height() - 1) });
}

QProcessEnvironment WaylandDisplay::clientEnvironment(const QProcessEnvironment &base) const
{
    QProcessEnvironment env = base;
    env.remove(u"DISPLAY"_s);
    env.remove(u"XAUTHORITY"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    env.insert(u"WAYLAND_DISPLAY"_s, m_socket);
    env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);
    env.insert(u"WAYLAND_DEBUG"_s, u"client"_s);
    return env;
}

bool WaylandDisplay::moveTo(const QPoint &point)
{
    switch (m_compositor) {
    case Compositor::Weston:
        return xdotool({ u"mousemove"_s, QString::number(point.x()), QString::number(point.y()) });
    case Compositor::Mutter:
        // Absolute moves need a screen-cast stream; relative ones do not, but mutter speeds
        // them up as a pointer device's: a test that needs the pointer at a point corrects the
        // move from where its client saw the pointer arrive (moveBy()).
        return moveBy(point - m_pointer);
    case Compositor::KWin:
        return fakeInput({ u"move"_s, QString::number(point.x()), QString::number(point.y()) });
    }
    return false;
}

bool WaylandDisplay::moveBy(const QPoint &by)
{
    if (m_compositor == Compositor::Weston) {
        return xdotool({ u"mousemove_relative"_s, u"--"_s, QString::number(by.x()),
                         QString::number(by.y()) });
    }
    if (!remoteDesktop(u"NotifyPointerMotionRelative"_s, { double(by.x()), double(by.y()) }))
        return false;
    m_pointer += by;
    return true;
}

bool WaylandDisplay::click(const QString &thenKeys)
{
    if (m_compositor == Compositor::Weston)
        return xdotool({ u"click"_s, u"1"_s }) && (thenKeys.isEmpty() || key(thenKeys));
    if (m_compositor == Compositor::KWin) {
        const QString button = QString::number(leftButton);
        QStringList steps { u"button"_s, button, u"1"_s, u"button"_s, button, u"0"_s };
        return (thenKeys.isEmpty() || keySteps(thenKeys, steps)) && fakeInput(steps);
    }
    QList<RemoteCall> calls { { u"NotifyPointerButton"_s, { leftButton, true } },
                              { u"NotifyPointerButton"_s, { leftButton, false } } };
    return (thenKeys.isEmpty() || keyCalls(thenKeys, calls)) && remoteDesktop(calls);
}

bool WaylandDisplay::click(const QPoint &point)
{
    switch (m_compositor) {
    case Compositor::Weston:
        return xdotool({ u"mousemove"_s, QString::number(point.x()), QString::number(point.y()),
                         u"click"_s, u"1"_s });
    case Compositor::Mutter:
    case Compositor::KWin:
        return moveTo(point) && click();
    }
    return false;
}

bool WaylandDisplay::key(const QString &keys)
{
    if (m_compositor == Compositor::Weston)
        return xdotool({ u"key"_s, keys });
    if (m_compositor == Compositor::KWin) {
        QStringList steps;
        return keySteps(keys, steps) && fakeInput(steps);
    }
    QList<RemoteCall> calls;
    return keyCalls(keys, calls) && remoteDesktop(calls);
}

bool WaylandDisplay::keyCalls(const QString &keys, QList<RemoteCall> &calls) const
{
    QList<quint32> held;
    const QStringList names = keys.split(u'+');
    for (const QString &name : names) {
        const quint32 sym = keysym(name);
        if (sym == 0) {
            qWarning("no keysym for %s", qPrintable(name));
            return false;
        }
        held << sym;
    }
    for (quint32 sym : std::as_const(held))
        calls.append({ u"NotifyKeyboardKeysym"_s, { sym, true } });
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        calls.append({ u"NotifyKeyboardKeysym"_s, { *it, false } });
    return true;
}

bool WaylandDisplay::keySteps(const QString &keys, QStringList &steps)
{
    QStringList codes;
    const QStringList names = keys.split(u'+');
    for (const QString &name : names) {
        const int code = keycode(name);
        if (code == 0) {
            qWarning("no key code for %s", qPrintable(name));
            return false;
        }
        codes << QString::number(code);
    }
    for (const QString &code : std::as_const(codes))
        steps << u"key"_s << code << u"1"_s;
    for (auto it = codes.crbegin(); it != codes.crend(); ++it)
        steps << u"key"_s << *it << u"0"_s;
    return true;
}

bool WaylandDisplay::fakeInput(const QStringList &steps)
{
    if (m_input.state() != QProcess::Running)
        return false;
    m_input.write((steps.join(u' ') + u'\n').toLatin1());
    QByteArray answer;
    const bool answered = QTest::qWaitFor(
            [&] {
                answer += m_input.readAllStandardOutput();
                return answer.contains('\n') || m_input.state() != QProcess::Running;
            },
            10000);
    return answered && answer.trimmed() == "ok";
}

bool WaylandDisplay::xdotool(const QStringList &args) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, m_xDisplay);
    env.remove(u"XAUTHORITY"_s);
    process.setProcessEnvironment(env);
    process.start(u"xdotool"_s, args);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
}

bool WaylandDisplay::remoteDesktop(const QList<RemoteCall> &calls)
{
    // Sent at once, in order, with only the last one waited for: mutter takes them all before a
    // client has had the time to answer the first.
    for (qsizetype i = 0; i + 1 < calls.size(); ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(
                remoteDesktopService, m_session, remoteDesktopSession, calls.at(i).method);
        call.setArguments(calls.at(i).args);
        if (!m_connection->send(call))
            return false;
    }
    return calls.isEmpty() || remoteDesktop(calls.last().method, calls.last().args);
}

bool WaylandDisplay::keepOnlySecondMonitor()
{
    if (m_compositor != Compositor::Mutter || m_second.isEmpty() || !m_connection)
        return false;
    qDBusRegisterMetaType<MonitorChoice>();
    qDBusRegisterMetaType<QList<MonitorChoice>>();
    qDBusRegisterMetaType<LogicalMonitor>();
    qDBusRegisterMetaType<QList<LogicalMonitor>>();
    const QDBusMessage state = m_connection->call(QDBusMessage::createMethodCall(
            displayConfigService, u"/org/gnome/Mutter/DisplayConfig"_s, displayConfigService,
            u"GetCurrentState"_s));
    if (state.type() != QDBusMessage::ReplyMessage || state.arguments().size() < 2)
        return false;
    // The monitors, each ((connector, vendor, product, serial), modes, properties), a mode
    // (id, width, height, refresh, preferred scale, scales, properties): the second monitor's
    // current mode.
    MonitorChoice second;
    const QDBusArgument monitors = state.arguments().at(1).value<QDBusArgument>();
    monitors.beginArray();
    for (int index = 0; !monitors.atEnd(); ++index) {
        monitors.beginStructure();
        QString connector;
        QString ignored;
        monitors.beginStructure();
        monitors >> connector >> ignored >> ignored >> ignored;
        monitors.endStructure();
        monitors.beginArray();
        while (!monitors.atEnd()) {
            QString id;
            qint32 width = 0;
            qint32 height = 0;
            double refresh = 0;
            double scale = 0;
            QList<double> scales;
            QVariantMap properties;
            monitors.beginStructure();
            monitors >> id >> width >> height >> refresh >> scale >> scales >> properties;
            monitors.endStructure();
            if (index == 1 && properties.value(u"is-current"_s).toBool())
                second = { connector, id };
        }
        monitors.endArray();
        QVariantMap properties;
        monitors >> properties;
        monitors.endStructure();
    }
    monitors.endArray();
    if (second.mode.isEmpty())
        return false;
    LogicalMonitor alone;
    alone.primary = true;
    alone.monitors = { second };
    // Method 1: for now, not kept in the desktop's settings.
    QDBusMessage apply = QDBusMessage::createMethodCall(
            displayConfigService, u"/org/gnome/Mutter/DisplayConfig"_s, displayConfigService,
            u"ApplyMonitorsConfig"_s);
    apply << state.arguments().at(0).toUInt() << 1u
          << QVariant::fromValue(QList<LogicalMonitor> { alone }) << QVariantMap();
    return m_connection->call(apply).type() == QDBusMessage::ReplyMessage;
}

bool WaylandDisplay::scaleOutput(double scale)
{
    if (m_compositor != Compositor::KWin)
        return false;
    QProcessEnvironment env = clientEnvironment(QProcessEnvironment::systemEnvironment());
    env.remove(u"WAYLAND_DEBUG"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    const auto doctor = [&env](const QStringList &args, QByteArray *output) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(u"kscreen-doctor"_s, args);
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            return false;
        if (output)
            *output = process.readAllStandardOutput();
        return true;
    };
    QByteArray configuration;
    if (!doctor({ u"-j"_s }, &configuration))
        return false;
    const QJsonArray outputs
            = QJsonDocument::fromJson(configuration).object().value(u"outputs"_s).toArray();
    if (outputs.isEmpty())
        return false;
    const QString output = outputs.first().toObject().value(u"name"_s).toString();
    return !output.isEmpty() && doctor({ u"output.%1.scale.%2"_s.arg(output).arg(scale) }, nullptr);
}

bool WaylandDisplay::remoteDesktop(const QString &method, const QVariantList &args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(remoteDesktopService, m_session,
                                                       remoteDesktopSession, method);
    call.setArguments(args);
    const QDBusMessage reply = m_connection->call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qWarning("mutter's %s: %s", qPrintable(method), qPrintable(reply.errorMessage()));
        return false;
    }
    return true;
}
