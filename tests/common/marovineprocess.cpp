// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "marovineprocess.h"

#include "processkill.h"
#include "testconfig.h"
#include "toolrun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int xdotoolTimeout = 15000;

QString xdotoolOutput(const QStringList &args)
{
    const ToolRun run = runTool(u"xdotool"_s, args, xdotoolTimeout);
    return run.ok() ? QString::fromUtf8(run.output).trimmed() : QString();
}

} // namespace

MarovineProcess::MarovineProcess(QObject *parent) : QObject(parent)
{
    QDir(m_dir.path()).mkpath(u"home"_s);
    QDir(m_dir.path()).mkpath(u"bin"_s);
    const QString recorder = m_dir.filePath(u"bin/xdg-open"_s);
    QFile script(recorder);
    if (script.open(QIODevice::WriteOnly)) {
        script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/../opened.txt\"\n"
                     "env -0 > \"$(dirname \"$0\")/../environment\"\n"
                     // A browser that stays, as a real one does: the script becomes it.
                     "if [ -e \"$(dirname \"$0\")/../stays\" ]; then\n"
                     "  echo $$ >> \"$(dirname \"$0\")/../browsers\"\n"
                     "  exec sleep 600\n"
                     "fi\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    m_server.addPage(spaceHomeUrl().path(),
                     QByteArrayLiteral("<!doctype html><title>space</title><p>space</p>"));
    m_server.addPage(u"/size"_s, QByteArrayLiteral("ok"), QByteArrayLiteral("text/plain"));
    m_process.setProgram(binary());
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

MarovineProcess::~MarovineProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    const QList<qint64> browsers = defaultBrowserPids();
    for (qint64 pid : browsers)
        killProcess(pid);
    if (m_checkingOutput) {
        readErrorOutput();
        QString unexpected = QString::fromLocal8Bit(m_errorOutput);
        // The program and the engine's helpers (Qt programs too) write at the same time, so one
        // passage can stand inside another: taking it out joins the other up again.
        for (qsizetype before = -1; before != unexpected.size();) {
            before = unexpected.size();
            // As root the program runs the engine without its sandbox, and the engine says so.
            if (::geteuid() == 0)
                unexpected.remove(u"Sandboxing disabled by user.\n"_s);
            for (const QRegularExpression &passage : std::as_const(m_allowedOutput))
                unexpected.remove(passage);
        }
        if (!unexpected.isEmpty() && QTest::currentTestFunction()) {
            const QByteArray message = "the program wrote to standard output or error:\n"
                    + unexpected.left(4000).toLocal8Bit();
            QTest::qFail(message.constData(), __FILE__, __LINE__);
        }
    }
}

void MarovineProcess::keepDefaultBrowserRunning()
{
    QFile stays(m_dir.filePath(u"stays"_s));
    if (stays.open(QIODevice::WriteOnly))
        stays.close();
}

QList<QByteArray> MarovineProcess::recordedLines(const QString &name) const
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().split('\n');
}

QList<qint64> MarovineProcess::defaultBrowserPids() const
{
    QList<qint64> pids;
    const QList<QByteArray> lines = recordedLines(u"browsers"_s);
    for (const QByteArray &line : lines) {
        if (const qint64 pid = line.toLongLong(); pid > 0)
            pids.append(pid);
    }
    return pids;
}

QUrl MarovineProcess::spaceHomeUrl() const
{
    return m_server.url(u"/space.html"_s);
}

QUrl MarovineProcess::makerHomeUrl()
{
    return QUrl(QStringLiteral(MAROVINE_LOCALTEST_MAKER));
}

QString MarovineProcess::binary()
{
    return QStringLiteral(MAROVINE_LOCALTEST_BINARY);
}

void MarovineProcess::captureErrorOutput()
{
    m_capturing = true;
}

void MarovineProcess::readErrorOutput()
{
    const QByteArray written = m_process.readAllStandardOutput();
    m_errorOutput += written;
    if (!m_capturing && !written.isEmpty()) {
        // Passed on as it comes, so that the test's log has it where it happened.
        fwrite(written.constData(), 1, size_t(written.size()), stderr);
        fflush(stderr);
    }
}

QStringList MarovineProcess::unexpectedErrorOutput(const QString &expected) const
{
    const QRegularExpression expectedLine(expected);
    QStringList unexpected;
    // "qt.webenginecontext:", lines up to "Init Parameters:", then its "  *  switch" lines.
    enum { Outside, Settings, Switches } report = Outside;
    const QStringList lines = QString::fromLocal8Bit(m_errorOutput).split(u'\n');
    for (const QString &line : lines) {
        if (line.startsWith(u"qt.webenginecontext:"_s)) {
            report = Settings;
            continue;
        }
        if (report == Settings) {
            if (line == u"Init Parameters:"_s)
                report = Switches;
            continue;
        }
        if (report == Switches) {
            if (line.startsWith(u"  *"_s))
                continue;
            report = Outside;
        }
        if (line.isEmpty() || line == u"Sandboxing disabled by user."_s
            || (!expected.isEmpty() && expectedLine.match(line).hasMatch()))
            continue;
        unexpected.append(line);
    }
    return unexpected;
}

bool MarovineProcess::start()
{
    if (!m_server.isListening())
        return false;
    QProcessEnvironment env = m_process.processEnvironment().isEmpty()
            ? QProcessEnvironment::systemEnvironment()
            : m_process.processEnvironment();
    // Only the test build reads this; the real program reads nothing.
    env.insert(QStringLiteral(MAROVINE_LOCALTEST_SPACE_VARIABLE), spaceHomeUrl().toString());
    env.insert(u"HOME"_s, homePath());
    env.insert(u"PATH"_s, m_dir.filePath(u"bin"_s) + u':' + env.value(u"PATH"_s));
    // Otherwise Qt may hand the address to a desktop's own launcher instead of xdg-open.
    env.remove(u"XDG_CURRENT_DESKTOP"_s);
    env.remove(u"DESKTOP_SESSION"_s);
    env.remove(u"BROWSER"_s);
    m_process.setProcessEnvironment(env);
    if (m_capturing || m_process.processChannelMode() == QProcess::ForwardedChannels) {
        m_checkingOutput = !m_capturing;
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        connect(&m_process, &QProcess::readyReadStandardOutput, this,
                &MarovineProcess::readErrorOutput, Qt::UniqueConnection);
    }
    m_process.start();
    return m_process.waitForStarted(10000);
}

QByteArray MarovineProcess::sizeReportScript()
{
    // Looked at often rather than on resize events, which a page the engine has not yet drawn
    // can miss.
    return QByteArrayLiteral("<script>(function () { var told = '';"
                             " setInterval(function () {"
                             " var size = innerWidth + 'x' + innerHeight;"
                             " if (size !== told) { told = size; fetch('/size?' + size); }"
                             " }, 100); })();</script>");
}

QString MarovineProcess::reportedSize() const
{
    const QStringList requests = m_server.requests();
    for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
        if (it->startsWith(u"/size?"_s))
            return it->section(u'?', 1);
    }
    return {};
}

QString MarovineProcess::startOnPage(const QByteArray &page, int timeoutMs)
{
    m_server.addPage(spaceHomeUrl().path(), page);
    m_server.addPage(u"/loaded"_s, QByteArrayLiteral("yes"), QByteArrayLiteral("text/plain"));
    if (!start())
        return u"the program did not start"_s;
    if (!QTest::qWaitFor([&] { return m_server.requests().contains(u"/loaded"_s); }, timeoutMs))
        return u"the page did not load: "_s + describe();
    return {};
}

QString MarovineProcess::startWithMainWindow(const QByteArray &page, int timeoutMs)
{
    const QString failed = startOnPage(page, timeoutMs);
    if (!failed.isEmpty())
        return failed;
    if (waitForMainWindow(timeoutMs).isEmpty())
        return u"the main window did not appear: "_s + describe();
    return {};
}

QString MarovineProcess::waitForMainWindow(int timeoutMs)
{
    m_window = waitForWindow(u"^Marovine \\| "_s, timeoutMs);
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
    if (m_process.state() != QProcess::Running)
        return {};
    // --all: xdotool's search takes any one of its conditions by default, and then finds the
    // window manager's own titled windows as well (mutter's, kwin's).
    return xdotoolOutput({ u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s,
                           QString::number(m_process.processId()), u"--name"_s, titlePattern })
            .split(u'\n', Qt::SkipEmptyParts);
}

QList<ProgramWindow> MarovineProcess::windowDetails() const
{
    QList<ProgramWindow> windows;
    const QStringList ids = visibleWindows();
    for (const QString &id : ids) {
        ProgramWindow window { id, xdotoolOutput({ u"getwindowname"_s, id }), {} };
        // "WINDOW=…\nX=…\nY=…\nWIDTH=…\nHEIGHT=…\nSCREEN=…"
        const QStringList shell
                = xdotoolOutput({ u"getwindowgeometry"_s, u"--shell"_s, id }).split(u'\n');
        QHash<QString, int> values;
        for (const QString &line : shell)
            values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
        window.geometry = QRect(values.value(u"X"_s), values.value(u"Y"_s),
                                values.value(u"WIDTH"_s), values.value(u"HEIGHT"_s));
        windows.append(window);
    }
    return windows;
}

ProgramWindow MarovineProcess::waitForOtherWindow(const QString &titlePattern, int timeoutMs)
{
    const QRegularExpression title(titlePattern);
    ProgramWindow found;
    const bool appeared = QTest::qWaitFor(
            [&] {
                QList<ProgramWindow> others;
                const QList<ProgramWindow> all = windowDetails();
                for (const ProgramWindow &window : all) {
                    if (window.id != m_window && title.match(window.name).hasMatch())
                        others.append(window);
                }
                if (others.size() == 1)
                    found = others.first();
                return !found.id.isEmpty();
            },
            timeoutMs);
    return appeared ? found : ProgramWindow();
}

bool MarovineProcess::waitForOnlyMainWindow(int timeoutMs)
{
    return QTest::qWaitFor([&] { return visibleWindows() == QStringList { m_window }; }, timeoutMs);
}

bool MarovineProcess::focusMainWindow()
{
    return !m_window.isEmpty() && xdotool({ u"windowfocus"_s, u"--sync"_s, m_window });
}

bool MarovineProcess::pressKeys(const QStringList &keys)
{
    for (const QString &key : keys) {
        if (!xdotool({ u"key"_s, key }))
            return false;
    }
    return true;
}

QString MarovineProcess::pressKeyForNewWindow(const QString &key, int timeoutMs)
{
    // Every window, untitled ones too: a drop-down need not have a title.
    const QStringList before = visibleWindows(QString());
    if (!xdotool({ u"key"_s, key }))
        return {};
    QString opened;
    const bool appeared = QTest::qWaitFor(
            [&] {
                const QStringList now = visibleWindows(QString());
                for (const QString &id : now) {
                    if (!before.contains(id))
                        opened = id;
                }
                return !opened.isEmpty();
            },
            timeoutMs);
    return appeared ? opened : QString();
}

bool MarovineProcess::openAboutMenuByKeyboard()
{
    // Alt alone puts the menu bar under the keyboard on its first title; Left wraps round to the
    // last one, 关于软件. Both go to the main window in order; Down opens the drop-down, and the
    // keys after it must wait until it is there to take them.
    return pressKeys({ u"alt"_s, u"Left"_s }) && !pressKeyForNewWindow(u"Down"_s).isEmpty();
}

QList<qint64> MarovineProcess::engineProcessesOf(qint64 root, const QString &type)
{
    // Linux only, as the rest of this fixture: /proc/<pid>/stat names the parent, cmdline the
    // arguments (NUL-separated, or blank-separated where the engine has rewritten its title).
    const auto readProc = [](qint64 pid, const char *file) {
        QFile proc(u"/proc/%1/%2"_s.arg(pid).arg(QLatin1StringView(file)));
        return proc.open(QIODevice::ReadOnly) ? proc.readAll() : QByteArray();
    };
    QHash<qint64, qint64> parents;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        const QByteArray stat = readProc(pid, "stat");
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const qsizetype end = stat.lastIndexOf(')');
        if (number && end > 0)
            parents.insert(pid, stat.mid(end + 2).split(' ').value(1).toLongLong());
    }
    const auto descends = [&](qint64 pid) {
        for (int depth = 0; pid > 1 && depth < 64; ++depth) {
            pid = parents.value(pid);
            if (pid == root)
                return true;
        }
        return false;
    };
    QList<qint64> found;
    const QByteArray wanted = "--type=" + type.toLatin1();
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        if (root > 0 && descends(it.key())
            && readProc(it.key(), "cmdline").replace('\0', ' ').split(' ').contains(wanted))
            found.append(it.key());
    }
    return found;
}

QString MarovineProcess::describe() const
{
    if (m_process.state() != QProcess::Running)
        return u"the program has ended with %1"_s.arg(m_process.exitCode());
    QStringList windows;
    const QStringList ids = visibleWindows(QString());
    for (const QString &id : ids)
        windows.append(id + u" \""_s + xdotoolOutput({ u"getwindowname"_s, id }) + u'"');
    return u"the program runs; its visible windows: "_s
            + (windows.isEmpty() ? u"none"_s : windows.join(u", "_s));
}

bool MarovineProcess::xdotool(const QStringList &args)
{
    return runTool(u"xdotool"_s, args, xdotoolTimeout).ok();
}

bool MarovineProcess::waitForExit(int timeoutMs)
{
    return m_process.waitForFinished(timeoutMs);
}

QStringList MarovineProcess::writtenUnder(const QString &home)
{
    static const QRegularExpression graphicsCache(
            uR"(^\.cache(/(mesa_shader_cache(_sf|_db)?|qtshadercache-[^/]+|Marovine(/(qtshadercache|qtpipelinecache)-[^/]+)?)(/.*)?)?$)"_s);
    const QDir root(home);
    QStringList files;
    QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (!graphicsCache.match(relative).hasMatch())
            files.append(relative);
    }
    return files;
}

QString MarovineProcess::homePath() const
{
    return m_dir.filePath(u"home"_s);
}

QProcessEnvironment MarovineProcess::defaultBrowserEnvironment() const
{
    QProcessEnvironment env;
    QFile file(m_dir.filePath(u"environment"_s));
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
    const QList<QByteArray> lines = recordedLines(u"opened.txt"_s);
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            urls.append(QUrl(QString::fromUtf8(line)));
    }
    return urls;
}
