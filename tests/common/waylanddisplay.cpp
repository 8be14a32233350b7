// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "waylanddisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

WaylandDisplay::~WaylandDisplay()
{
    for (QProcess *process : { &m_compositor, &m_server }) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }
}

bool WaylandDisplay::available()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms"_s);
    return !QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty()
            && !QStandardPaths::findExecutable(u"weston"_s).isEmpty()
            && !QStandardPaths::findExecutable(u"xdotool"_s).isEmpty()
            && !platforms.entryList({ u"*qwayland-generic*"_s }).isEmpty();
}

bool WaylandDisplay::start(const QSize &size)
{
    // The X screen is larger than weston's window at its top left by this much, room for the
    // pointer beside the window.
    constexpr int beside = 64;
    if (!m_runtime.isValid())
        return false;
    QFile::setPermissions(m_runtime.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // -displayfd 1: the server picks a free display and writes its number on stdout.
    m_server.start(u"Xvfb"_s,
                   { u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s,
                     u"%1x%2x24"_s.arg(size.width() + beside).arg(size.height() + beside),
                     u"-nolisten"_s,
                     u"tcp"_s });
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

    m_socket = u"marovine-test-%1"_s.arg(QCoreApplication::applicationPid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, m_xDisplay);
    env.remove(u"XAUTHORITY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    m_compositor.setProcessEnvironment(env);
    m_compositor.setStandardOutputFile(QProcess::nullDevice());
    m_compositor.setStandardErrorFile(QDir(m_runtime.path()).filePath(u"weston.log"_s));
    // --idle-time=0: it would lock its screen after a while without input.
    m_compositor.start(u"weston"_s,
                       { u"--backend=x11-backend.so"_s, u"--no-config"_s, u"--idle-time=0"_s,
                         u"--socket=%1"_s.arg(m_socket),
                         u"--width=%1"_s.arg(size.width()),
                         u"--height=%1"_s.arg(size.height()) });
    if (!m_compositor.waitForStarted(10000))
        return false;
    const QString socketPath = QDir(m_runtime.path()).filePath(m_socket);
    const bool up = QTest::qWaitFor(
                            [&] {
                                return m_compositor.state() != QProcess::Running
                                        || QFileInfo(socketPath).exists();
                            },
                            20000)
            && m_compositor.state() == QProcess::Running;
    // weston learns where the pointer is from the X server's enter and motion events on its own
    // window. Its window opens under the pointer, which has not moved; without an enter, weston
    // may go on taking the pointer for outside, and a test's clicks then reach no client. The
    // pointer waits beside the window, so that a test's first move into it enters it.
    return up
            && xdotool({ u"mousemove"_s, QString::number(size.width() + beside / 2),
                         QString::number(size.height() + beside / 2) });
}

QProcessEnvironment WaylandDisplay::clientEnvironment(const QProcessEnvironment &base) const
{
    QProcessEnvironment env = base;
    env.remove(u"DISPLAY"_s);
    env.remove(u"XAUTHORITY"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    env.insert(u"WAYLAND_DISPLAY"_s, m_socket);
    env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    env.insert(u"WAYLAND_DEBUG"_s, u"client"_s);
    return env;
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
