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

bool FramedDisplay::available()
{
    return !QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty()
            && !QStandardPaths::findExecutable(u"openbox"_s).isEmpty();
}

QString FramedDisplay::start()
{
    // -displayfd 1: the server picks a free display and writes its number on stdout.
    m_server.start(u"Xvfb"_s,
                   { u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s,
                     u"-nolisten"_s, u"tcp"_s });
    if (!m_server.waitForStarted(10000))
        return {};
    QString number;
    const bool announced = QTest::qWaitFor(
            [&] {
                number += QString::fromLatin1(m_server.readAllStandardOutput());
                return number.contains(u'\n');
            },
            20000);
    if (!announced)
        return {};
    const QString display = u':' + number.trimmed();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display);
    env.remove(u"XAUTHORITY"_s);
    m_windowManager.setProcessEnvironment(env);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    m_windowManager.start(u"openbox"_s, { u"--sm-disable"_s });
    if (!m_windowManager.waitForStarted(10000))
        return {};
    // Ready once it has announced itself on the root window.
    const bool managing = QTest::qWaitFor(
            [&] {
                QProcess xprop;
                xprop.setProcessEnvironment(env);
                xprop.start(u"xprop"_s,
                            { u"-display"_s, display, u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s });
                xprop.waitForFinished(5000);
                return xprop.readAllStandardOutput().contains("window id");
            },
            20000);
    m_display = managing ? display : QString();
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
