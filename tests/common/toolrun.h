// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef TOOLRUN_H
#define TOOLRUN_H

#include <QProcess>
#include <QString>
#include <QStringList>

// What a helper program (xdotool, xprop, openssl…) did, run with a deadline: a tool that hangs
// (xdotool --sync on a window that never comes) is killed and counts as failed, so the test
// fails with its message instead of waiting for ctest's timeout.
struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;

    bool ok() const { return finished && exitCode == 0; }
};

inline ToolRun runTool(const QString &program, const QStringList &args, int timeoutMs = 15000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    ToolRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    return run;
}

#endif // TOOLRUN_H
