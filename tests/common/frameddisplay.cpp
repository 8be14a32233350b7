// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frameddisplay.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

FramedDisplay::~FramedDisplay()
{
    if (m_used) {
        qputenv("DISPLAY", m_previousDisplay);
        if (!m_previousAuthority.isEmpty())
            qputenv("XAUTHORITY", m_previousAuthority);
    }
    for (QProcess *process : { &m_windowManager, &m_server }) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }
}

void FramedDisplay::addLayoutRows()
{
    QTest::addColumn<Layout>("layout");
    for (const Layout &layout : layouts())
        QTest::newRow(qPrintable(layout.name)) << layout;
}

QList<FramedDisplay::Layout> FramedDisplay::layouts()
{
    const QRect small(0, 0, 1024, 768);
    const QRect large(0, 0, 2560, 1600);
    return {
        { u"one monitor"_s, small.size(), {}, {}, small },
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
        { u"primary lower, off the origin"_s,
          { 2304, 1000 },
          { { u"A"_s, small, false }, { u"B"_s, { 1024, 200, 1280, 800 }, true } },
          {},
          { 1024, 200, 1280, 800 } },
        { u"scale 2"_s, large.size(), {}, u"2"_s, large },
        { u"scale 1.5"_s, large.size(), {}, u"1.5"_s, large, 1 },
    };
}

bool FramedDisplay::available()
{
    return !QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty()
            && !QStandardPaths::findExecutable(u"openbox"_s).isEmpty()
            && !QStandardPaths::findExecutable(u"xrandr"_s).isEmpty();
}

QString FramedDisplay::start(const QSize &screenSize, const QList<Monitor> &monitors)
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

    // The screen's one output goes to the primary monitor; the others have none, as xrandr
    // allows. Sizes in millimetres are made up at 96 dots an inch.
    for (const Monitor &monitor : monitors) {
        const QRect &g = monitor.geometry;
        const QString spec = u"%1/%2x%3/%4+%5+%6"_s.arg(g.width())
                                     .arg(g.width() * 254 / 960)
                                     .arg(g.height())
                                     .arg(g.height() * 254 / 960)
                                     .arg(g.x())
                                     .arg(g.y());
        QProcess xrandr;
        xrandr.setProcessEnvironment(env);
        xrandr.start(u"xrandr"_s,
                     { u"--setmonitor"_s, (monitor.primary ? u"*"_s : QString()) + monitor.name,
                       spec, monitor.primary ? u"screen"_s : u"none"_s });
        if (!xrandr.waitForFinished(10000) || xrandr.exitCode() != 0)
            return failed(u"xrandr --setmonitor "_s + spec + u" failed"_s, xrandr);
    }

    env.insert(u"HOME"_s, m_home.path());
    env.remove(u"XDG_CONFIG_HOME"_s);
    env.remove(u"XDG_CACHE_HOME"_s);
    env.remove(u"XDG_DATA_HOME"_s);
    m_windowManager.setProcessEnvironment(env);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.start(u"openbox"_s, { u"--sm-disable"_s });
    if (!m_windowManager.waitForStarted(10000))
        return failed(u"openbox did not start"_s, m_windowManager);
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
    if (!managing || m_windowManager.state() != QProcess::Running)
        return failed(u"openbox did not take display "_s + display, m_windowManager);
    // The first key a test sends through XTEST switches the server's keyboard over to the XTEST
    // device, and every client is told the keyboard map changed: openbox then drops its key
    // bindings and takes them anew, and an Alt+F4 sent at that moment reaches the window instead
    // of openbox. A key sent now makes that switch before any window exists; openbox has taken its
    // bindings anew by the time it frames the first window, as it reads its events in order.
    QProcess warmUp;
    warmUp.setProcessEnvironment(env);
    warmUp.start(u"xdotool"_s, { u"key"_s, u"shift"_s });
    if (!warmUp.waitForFinished(10000) || warmUp.exitCode() != 0)
        return failed(u"xdotool could not type on display "_s + display, warmUp);
    m_display = display;
    return m_display;
}

void FramedDisplay::useForChildren()
{
    if (m_display.isEmpty())
        return;
    if (!m_used) {
        m_previousDisplay = qgetenv("DISPLAY");
        m_previousAuthority = qgetenv("XAUTHORITY");
        m_used = true;
    }
    qputenv("DISPLAY", m_display.toLatin1());
    qunsetenv("XAUTHORITY");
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

QString FramedDisplay::output(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}
