// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Time from process start to the first page loaded, and memory of the whole process tree (the
// engine's helper processes included), for the real program and for a bare Qt WebEngine view
// loading the same local page, alternately in the same run.
//
//   cmake --build <build> --target marovine_bench_startup
//   xvfb-run -a -s "-screen 0 1024x768x24" <build>/bench/startup/marovine_bench_startup [rounds]
//
// The page reports its load event to the server; memory is the sum of the proportional set size
// (Pss, so shared pages are not counted twice) of every process in the tree, read one second
// after the load.

#include "localserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QByteArray spacePage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title>
<script>window.space_addItem = function () {};
window.addEventListener('load', function () { fetch('/loaded'); });</script>
</head><body><h1>QQ空间</h1><p>A stand-in space page.</p></body></html>)");

QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 candidate = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(u"/proc/%1/stat"_s.arg(candidate));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "pid (comm) state ppid ...": comm may hold blanks, so read after its closing bracket.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            children.append(candidate);
    }
    return children;
}

qint64 pssKiB(qint64 pid)
{
    QFile rollup(u"/proc/%1/smaps_rollup"_s.arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = rollup.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

qint64 treePssKiB(qint64 root)
{
    qint64 total = 0;
    QList<qint64> pending { root };
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeLast();
        total += pssKiB(pid);
        pending.append(childrenOf(pid));
    }
    return total;
}

struct Sample
{
    double startMs = 0;
    double memoryMiB = 0;
};

bool measure(LocalServer &server, const QString &program, const QStringList &args, Sample *out)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home.path());
    // Read by the program's bench build only; the bare view takes the page as its argument.
    env.insert(u"MAROVINE_BENCH_SPACE"_s, server.url(u"/space.html"_s).toString());
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setStandardErrorFile(QProcess::nullDevice());

    const qsizetype before = server.requests().count(u"/loaded"_s);
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return false;
    while (server.requests().count(u"/loaded"_s) == before) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (clock.elapsed() > 60000 || process.state() != QProcess::Running)
            return false;
    }
    out->startMs = double(clock.nsecsElapsed()) / 1e6;
    QThread::msleep(1000);
    out->memoryMiB = double(treePssKiB(process.processId())) / 1024.0;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    LocalServer server;
    if (!server.isListening()) {
        std::fprintf(stderr, "no port to serve the page on\n");
        return 1;
    }
    server.addPage(u"/space.html"_s, spacePage);
    server.addPage(u"/loaded"_s, QByteArrayLiteral("yes"), QByteArrayLiteral("text/plain"));
    const QString page = server.url(u"/space.html"_s).toString();

    // One run of each first, so that both find the engine's files in the page cache.
    Sample warmUp;
    measure(server, QStringLiteral(MAROVINE_BENCH_BAREVIEW), { page }, &warmUp);
    measure(server, QStringLiteral(MAROVINE_BENCH_PROGRAM), {}, &warmUp);

    std::vector<double> bareStart, bareMemory, programStart, programMemory;
    for (int round = 0; round < rounds; ++round) {
        Sample bare, program;
        if (!measure(server, QStringLiteral(MAROVINE_BENCH_BAREVIEW), { page }, &bare)
            || !measure(server, QStringLiteral(MAROVINE_BENCH_PROGRAM), {}, &program)) {
            std::fprintf(stderr, "a run did not load its page\n");
            return 1;
        }
        bareStart.push_back(bare.startMs);
        bareMemory.push_back(bare.memoryMiB);
        programStart.push_back(program.startMs);
        programMemory.push_back(program.memoryMiB);
    }

    const double bs = median(bareStart), ps = median(programStart);
    const double bm = median(bareMemory), pm = median(programMemory);
    std::printf("start-up benchmark, %d rounds, medians\n", rounds);
    std::printf("| measure | bare view | Marovine | ratio |\n|---|---:|---:|---:|\n");
    std::printf("| start to first page loaded | %.0f ms | %.0f ms | %.2f |\n", bs, ps, ps / bs);
    std::printf("| memory of the process tree (Pss) | %.0f MiB | %.0f MiB | %.2f |\n", bm, pm,
                pm / bm);
    return 0;
}
