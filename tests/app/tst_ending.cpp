// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "marovineprocess.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

// How the real program ends when it is told to from outside: by a signal, as a logout, kill, a
// terminal's Ctrl+C or its closing send them.
namespace {

constexpr int startTimeout = 60000;

const QByteArray plainPage = QByteArrayLiteral(
        "<!doctype html><meta charset=\"utf-8\"><title>space</title>space"
        "<script>fetch('/loaded');</script>");

// The page's own dialog stays open until it is answered.
const QByteArray alertPage = QByteArrayLiteral(
        "<!doctype html><meta charset=\"utf-8\"><title>space</title>space"
        "<script>fetch('/loaded').then(function () { alert('waiting'); });</script>");

// Its renderer never answers again once it has told the server it is loaded.
const QByteArray hungPage = QByteArrayLiteral(
        "<!doctype html><meta charset=\"utf-8\"><title>space</title>space"
        "<script>fetch('/loaded').then(function () { for (;;) {} });</script>");

// A guestbook entry that the page asks about before it is left, once the user has typed it.
const QByteArray guestbookPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head>
<body style="margin: 0">
<textarea id="entry" style="width: 100vw; height: 100vh"></textarea>
<script>
addEventListener('beforeunload', function (event) {
    event.preventDefault();
    event.returnValue = '';
});
document.getElementById('entry').addEventListener('input', function () { fetch('/typed'); },
                                                  { once: true });
fetch('/loaded');
</script>
</body></html>)");

} // namespace

class TestEnding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void signalEndsLikeTheSession_data();
    void signalEndsLikeTheSession();
    void quitSignalStillDumpsCore();

private:
    // The program in a folder of its own, with no core files anywhere, in a process group of its
    // own when asked (as a terminal's foreground job is).
    void prepare(MarovineProcess &program, const QTemporaryDir &folder, bool ownGroup);
    void typeIntoThePage(MarovineProcess &program);
};

void TestEnding::prepare(MarovineProcess &program, const QTemporaryDir &folder, bool ownGroup)
{
    program.process().setWorkingDirectory(folder.path());
    program.process().setChildProcessModifier([ownGroup] {
        const struct rlimit noCore = { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (ownGroup)
            ::setpgid(0, 0);
    });
    program.captureErrorOutput();
}

void TestEnding::typeIntoThePage(MarovineProcess &program)
{
    const QString window = program.waitForMainWindow();
    QVERIFY(program.xdotool({ u"mousemove"_s, u"--window"_s, window, u"300"_s, u"200"_s }));
    // The engine drops a click that comes before the page is painted: click until typing lands.
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return program.xdotool({ u"click"_s, u"1"_s })
                                 && program.xdotool({ u"type"_s, u"hello"_s })
                                 && QTest::qWaitFor(
                                         [&] {
                                             return program.server().requests().contains(
                                                     u"/typed"_s);
                                         },
                                         1000);
                     },
                     startTimeout),
             qPrintable(program.describe()));
}

void TestEnding::signalEndsLikeTheSession_data()
{
    // open: what is open when the signal comes; toGroup: the signal goes to the program's whole
    // process group (the engine's helpers too), as a terminal's Ctrl+C sends it.
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("open");
    QTest::addColumn<bool>("toGroup");
    QTest::newRow("SIGTERM (logout, kill)") << SIGTERM << u"page"_s << false;
    QTest::newRow("SIGINT") << SIGINT << u"page"_s << false;
    QTest::newRow("SIGHUP (terminal gone)") << SIGHUP << u"page"_s << false;
    QTest::newRow("SIGINT to the group (Ctrl+C in a terminal)") << SIGINT << u"page"_s << true;
    QTest::newRow("SIGTERM, usage window open") << SIGTERM << u"usage window"_s << false;
    QTest::newRow("SIGTERM, page's dialog open") << SIGTERM << u"page dialog"_s << false;
    QTest::newRow("SIGHUP, page's dialog open") << SIGHUP << u"page dialog"_s << false;
    QTest::newRow("SIGTERM, renderer hung") << SIGTERM << u"hung page"_s << false;
    QTest::newRow("SIGTERM, page asks before it is left")
            << SIGTERM << u"guestbook"_s << false;
}

void TestEnding::signalEndsLikeTheSession()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, open);
    QFETCH(bool, toGroup);

    QTemporaryDir folder;
    MarovineProcess program;
    prepare(program, folder, toGroup);
    const QByteArray page = open == u"page dialog"_s ? alertPage
            : open == u"hung page"_s                 ? hungPage
            : open == u"guestbook"_s                 ? guestbookPage
                                                     : plainPage;
    const QString failed = program.startWithMainWindow(page, startTimeout);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    if (open == u"usage window"_s) {
        QVERIFY(program.focusMainWindow());
        QVERIFY(program.openAboutMenuByKeyboard());
        QVERIFY(program.pressKeys({ u"Return"_s }));
        QVERIFY2(!program.waitForOtherWindow(u"^Marovine \\| "_s).id.isEmpty(),
                 qPrintable(program.describe()));
    } else if (open == u"page dialog"_s) {
        QVERIFY2(!program.waitForOtherWindow(u"上的网页显示$"_s, startTimeout).id.isEmpty(),
                 qPrintable(program.describe()));
    } else if (open == u"guestbook"_s) {
        typeIntoThePage(program);
    }

    const qint64 pid = program.process().processId();
    // What the engine says as it starts (the sandbox, its graphics) is not the program's to keep
    // quiet; from the signal on, nothing is expected.
    QTest::qWait(200);
    const qsizetype before = program.errorOutput().size();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(toGroup ? -pid : pid, signalNumber), 0);
    QVERIFY2(program.waitForExit(10000), "the program did not end");
    const qint64 took = clock.elapsed();

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(took < 1000, qPrintable(u"ended %1 ms after the signal"_s.arg(took)));
    // The window went as it goes at the session's end: the maker's page opened, once.
    QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
    QCOMPARE(QString::fromLocal8Bit(program.errorOutput().mid(before)), QString());
}

void TestEnding::quitSignalStillDumpsCore()
{
    // SIGQUIT is for a developer who wants the program's state: it stays Unix's core dump.
    QTemporaryDir folder;
    MarovineProcess program;
    prepare(program, folder, false);
    const QString failed = program.startWithMainWindow(plainPage, startTimeout);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QCOMPARE(::kill(program.process().processId(), SIGQUIT), 0);
    QVERIFY2(program.waitForExit(10000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    QCOMPARE(program.exitCode(), SIGQUIT);
    QVERIFY(program.openedUrls().isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

MAROVINE_TEST_MAIN(TestEnding)
#include "tst_ending.moc"
