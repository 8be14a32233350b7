// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "marovineprocess.h"

#include "localserver.h"
#include "testconfig.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

MarovineProcess::MarovineProcess(QObject *parent) : QObject(parent)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
    const QString recorder = m_dir.filePath(QStringLiteral("bin/xdg-open"));
    QFile script(recorder);
    if (script.open(QIODevice::WriteOnly)) {
        script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/../opened.txt\"\n"
                     "env -0 > \"$(dirname \"$0\")/../environment\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    m_process.setProgram(QStringLiteral(MAROVINE_LOCALTEST_BINARY));
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

MarovineProcess::~MarovineProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

quint16 MarovineProcess::spacePort()
{
    return MAROVINE_LOCALTEST_PORT;
}

QUrl MarovineProcess::spaceHomeUrl()
{
    return QUrl(QStringLiteral(MAROVINE_LOCALTEST_SPACE));
}

QUrl MarovineProcess::makerHomeUrl()
{
    return QUrl(QStringLiteral(MAROVINE_LOCALTEST_MAKER));
}

void MarovineProcess::servePlainSpacePage(LocalServer &server)
{
    server.addPage(spaceHomeUrl().path(),
                   QByteArrayLiteral("<!doctype html><title>space</title><p>space</p>"));
}

bool MarovineProcess::start()
{
    QProcessEnvironment env = m_process.processEnvironment().isEmpty()
            ? QProcessEnvironment::systemEnvironment()
            : m_process.processEnvironment();
    env.insert(QStringLiteral("HOME"), homePath());
    env.insert(QStringLiteral("PATH"),
               m_dir.filePath(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
    // Otherwise Qt may hand the address to a desktop's own launcher instead of xdg-open.
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("DESKTOP_SESSION"));
    env.remove(QStringLiteral("BROWSER"));
    m_process.setProcessEnvironment(env);
    m_process.start();
    return m_process.waitForStarted(10000);
}

QString MarovineProcess::waitForMainWindow(int timeoutMs)
{
    m_window = waitForWindow(QStringLiteral("^Marovine \\| "), timeoutMs);
    return m_window;
}

QString MarovineProcess::waitForWindow(const QString &titlePattern, int timeoutMs)
{
    QString found;
    // qWaitFor, not a sleep: the test's own server answers the program on this thread.
    // The window or the program's end, whichever comes first; found tells which.
    if (!QTest::qWaitFor(
            [&] {
                if (m_process.state() != QProcess::Running)
                    return true;
                const QStringList windows = visibleWindows(titlePattern);
                found = windows.isEmpty() ? QString() : windows.first();
                return !found.isEmpty();
            },
            timeoutMs))
        return {};
    return found;
}

QStringList MarovineProcess::visibleWindows(const QString &titlePattern) const
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--pid"), QString::number(m_process.processId()),
                   QStringLiteral("--name"), titlePattern });
    search.waitForFinished(5000);
    return QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

bool MarovineProcess::focusMainWindow()
{
    return !m_window.isEmpty()
            && xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window });
}

bool MarovineProcess::xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

bool MarovineProcess::waitForExit(int timeoutMs)
{
    return m_process.waitForFinished(timeoutMs);
}

QString MarovineProcess::homePath() const
{
    return m_dir.filePath(QStringLiteral("home"));
}

QProcessEnvironment MarovineProcess::defaultBrowserEnvironment() const
{
    QProcessEnvironment env;
    QFile file(m_dir.filePath(QStringLiteral("environment")));
    if (!file.open(QIODevice::ReadOnly))
        return env;
    const QList<QByteArray> entries = file.readAll().split('\0');
    for (const QByteArray &entry : entries) {
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            env.insert(QString::fromLocal8Bit(entry.left(equals)),
                       QString::fromLocal8Bit(entry.mid(equals + 1)));
    }
    return env;
}

QList<QUrl> MarovineProcess::openedUrls() const
{
    QList<QUrl> urls;
    QFile file(m_dir.filePath(QStringLiteral("opened.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return urls;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            urls.append(QUrl(QString::fromUtf8(line)));
    }
    return urls;
}
