// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef MAROVINEPROCESS_H
#define MAROVINEPROCESS_H

#include "localserver.h"

#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// One window of the program, as the window system has it.
struct ProgramWindow
{
    QString id;
    QString name;
    QRect geometry;
};

// The real program as a separate process, with everything a test of it needs: the test build,
// its own server on a free port of 127.0.0.1 for the first page (handed to the program through
// its environment), an empty home folder of its own, a recording xdg-open first on PATH in place
// of the default browser, and the program's windows found through xdotool. Real input goes in
// through xdotool. Every wait has a deadline; a step that does not happen in time returns false
// or an empty id, for the test to fail with its message.
class MarovineProcess : public QObject
{
    Q_OBJECT

public:
    explicit MarovineProcess(QObject *parent = nullptr);
    ~MarovineProcess() override;

    // The program's first page: spaceHomeUrl() on server(). Until a test adds its own, a plain
    // page is served there.
    LocalServer &server() { return m_server; }
    QUrl spaceHomeUrl() const;
    static QUrl makerHomeUrl();
    // The test build of the program (a copy may be started instead: process().setProgram()).
    static QString binary();

    // Keeps the program's standard error, standard output merged in, for the test to read
    // instead of passing it on; call before start(). Otherwise both are passed on, and anything
    // the program wrote there fails the test once the program is gone: the program has nothing
    // to say on a normal run. A test that sets process()'s channels itself reads them itself.
    void captureErrorOutput();
    // What the program may write there all the same: Qt's or the engine's words on the test's
    // own set-up (a locale the test chose, say), never the program's. Call before start().
    void allowOutput(const QRegularExpression &passage) { m_allowedOutput.append(passage); }
    QByteArray errorOutput() const { return m_errorOutput; }
    // The lines of it that no test expects: all but the engine's report of how it started (Qt
    // WebEngine's qt.webenginecontext block, and Chromium's note that its sandbox is off, as root
    // has it) and those that expected matches (none when it is empty).
    QStringList unexpectedErrorOutput(const QString &expected = QString()) const;

    bool start();
    // Serves page as the first page, starts the program and waits until the page has fetched
    // /loaded, as the test's page does once it runs. Empty when it has; otherwise why not, for
    // the failure message.
    QString startOnPage(const QByteArray &page, int timeoutMs = 60000);
    // The same, then waits until the main window is mapped too.
    QString startWithMainWindow(const QByteArray &page, int timeoutMs = 60000);
    // Waits until the main window is mapped; its X window id, or empty.
    QString waitForMainWindow(int timeoutMs = 30000);
    // The same for any window of the program whose title matches the pattern. Empty as soon as
    // the program has ended.
    QString waitForWindow(const QString &titlePattern, int timeoutMs = 30000);
    // X window ids of the program's visible windows whose title matches the pattern.
    QStringList visibleWindows(const QString &titlePattern = QStringLiteral(".")) const;
    // The same with their titles and rectangles.
    QList<ProgramWindow> windowDetails() const;
    // Waits until the program has exactly one visible window besides the main window whose title
    // matches the pattern, and returns it; empty id when none came.
    ProgramWindow waitForOtherWindow(const QString &titlePattern, int timeoutMs = 20000);
    // Waits until the main window is the only titled window left.
    bool waitForOnlyMainWindow(int timeoutMs = 20000);

    // Gives the main window the keyboard focus.
    bool focusMainWindow();
    // Presses the keys one after the other (each one xdotool call, in order).
    bool pressKeys(const QStringList &keys);
    // Presses the key and waits for a window of the program to appear that was not there before
    // (a menu drop-down, a dialog); its id, or empty.
    QString pressKeyForNewWindow(const QString &key, int timeoutMs = 10000);
    // From the focused main window, through the keyboard: Alt, Left (round to the last title),
    // Down opens 关于软件; returns once its drop-down is on the screen, on its first entry.
    bool openAboutMenuByKeyboard();

    // The program's engine processes of one kind (their --type: "zygote", "renderer", ...),
    // found among its descendants; the same for any process, the test's own among them.
    QList<qint64> engineProcesses(const QString &type) const
    {
        return engineProcessesOf(m_process.processId(), type);
    }
    static QList<qint64> engineProcessesOf(qint64 root, const QString &type);

    // A script for a test's page: the page tells the size it is given, which is the browser
    // panel's, each time it changes. reportedSize() is the last it told, "WxH", or empty.
    static QByteArray sizeReportScript();
    QString reportedSize() const;

    // For a failure message: whether the program runs, and its visible windows with their titles.
    QString describe() const;

    // Runs xdotool with a deadline; false when it failed or did not finish in time.
    static bool xdotool(const QStringList &args);
    bool waitForExit(int timeoutMs = 30000);

    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    QProcess &process() { return m_process; }
    QString homePath() const;
    // What the program left in its home folder (paths below it), but for the graphics stack's
    // shader caches under ~/.cache, known by name: Mesa's and Qt's, as every OpenGL program of
    // the user keeps them.
    QStringList writtenToHome() const { return writtenUnder(homePath()); }
    static QStringList writtenUnder(const QString &home);
    // Addresses handed to xdg-open so far.
    QList<QUrl> openedUrls() const;
    // The environment the last of them was started with.
    QProcessEnvironment defaultBrowserEnvironment() const;
    // From now on the recording xdg-open stays, as a browser does, until the test ends;
    // defaultBrowserPids() are the processes it became, in order.
    void keepDefaultBrowserRunning();
    QList<qint64> defaultBrowserPids() const;

private:
    void readErrorOutput();
    // The lines the recording xdg-open wrote to that file of its folder.
    QList<QByteArray> recordedLines(const QString &file) const;

    QTemporaryDir m_dir;
    LocalServer m_server;
    QProcess m_process;
    QString m_window;
    QByteArray m_errorOutput;
    QList<QRegularExpression> m_allowedOutput;
    bool m_capturing = false;
    bool m_checkingOutput = false;
};

#endif // MAROVINEPROCESS_H
