// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef MAROVINEPROCESS_H
#define MAROVINEPROCESS_H

#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The real program as a separate process: the test build whose first page is
// spaceHomeUrl() on 127.0.0.1, with an empty home folder of its own and a recording xdg-open first
// on PATH in place of the default browser. Real input goes in through xdotool.
class LocalServer;

class MarovineProcess : public QObject
{
    Q_OBJECT

public:
    explicit MarovineProcess(QObject *parent = nullptr);
    ~MarovineProcess() override;

    // What the test build is configured with (tests/CMakeLists.txt).
    static quint16 spacePort();
    static QUrl spaceHomeUrl();
    static QUrl makerHomeUrl();
    // Serves a plain page at spaceHomeUrl(), for tests that need the program up, not its page.
    static void servePlainSpacePage(LocalServer &server);

    bool start();
    // Waits until the main window is mapped; its X window id, or empty.
    QString waitForMainWindow(int timeoutMs = 30000);
    // The same for any window of the program whose title matches the pattern.
    QString waitForWindow(const QString &titlePattern, int timeoutMs = 30000);
    // X window ids of the program's visible windows whose title matches the pattern.
    QStringList visibleWindows(const QString &titlePattern = QStringLiteral(".")) const;
    // Gives the main window the keyboard focus, then runs xdotool with args ("key", "Escape").
    bool focusMainWindow();
    bool xdotool(const QStringList &args);
    bool waitForExit(int timeoutMs = 30000);

    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    QProcess &process() { return m_process; }
    QString homePath() const;
    // Addresses handed to xdg-open so far.
    QList<QUrl> openedUrls() const;
    // The environment the last of them was started with.
    QProcessEnvironment defaultBrowserEnvironment() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_window;
};

#endif // MAROVINEPROCESS_H
