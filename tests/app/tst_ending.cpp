// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frameddisplay.h"
#include "marovineprocess.h"
#include "processkill.h"
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

// How the real program ends: closed by the user, which asks the page first when the page asks to
// be asked, and told to from outside, by a signal, as a logout, kill, a terminal's Ctrl+C or its
// closing send them, which asks nothing.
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

// A guestbook entry typed over the whole page, which tells the server once something is typed.
// asks: the page asks before it is left (a beforeunload handler); withWindow: a button along the
// top opens a window of the page's.
QByteArray guestbookPage(bool asks, bool withWindow = false)
{
    QByteArray page = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head>
<body style="margin: 0">
@button@<textarea id="entry" style="width: 100vw; height: 100vh"></textarea>
<script>
@handler@document.getElementById('entry').addEventListener('input', function () { fetch('/typed'); },
                                                  { once: true });
fetch('/loaded');
</script>
</body></html>)";
    page.replace("@handler@", asks ? "addEventListener('beforeunload', function (event) {\n"
                                     "    event.preventDefault();\n"
                                     "    event.returnValue = '';\n"
                                     "});\n"
                                   : "");
    page.replace("@button@", withWindow ? "<button style=\"position: fixed; left: 0; top: 0; width: 100vw;"
                                          " height: 100px\""
                                          " onclick=\"window.open('/other.html');\">open</button>"
                                        : "");
    return page;
}

const QString questionTitle = u"^127\\.0\\.0\\.1 上的网页显示$"_s;

// The program's renderers: the engine's helpers below it started as renderers.
QList<qint64> renderersOf(qint64 program)
{
    const auto parentOf = [](const QString &pid) {
        QFile status(u"/proc/%1/status"_s.arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(0);
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("PPid:"))
                return line.mid(5).trimmed().toLongLong();
        }
        return qint64(0);
    };
    QList<qint64> found;
    const QStringList pids = QDir(u"/proc"_s).entryList({ u"[0-9]*"_s }, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile command(u"/proc/%1/cmdline"_s.arg(pid));
        if (!command.open(QIODevice::ReadOnly) || !command.readAll().contains("--type=renderer"))
            continue;
        for (qint64 up = parentOf(pid); up > 1; up = parentOf(QString::number(up))) {
            if (up == program) {
                found.append(pid.toLongLong());
                break;
            }
        }
    }
    return found;
}

// The program has ended, or ends now, as a close of the window ends it: exit code 0, and the
// maker's page opened once.
void expectNormalEnd(MarovineProcess &program)
{
    QVERIFY2(program.process().state() == QProcess::NotRunning || program.waitForExit(10000),
             qPrintable(program.describe()));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
}

} // namespace

class TestEnding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void signalEndsLikeTheSession_data();
    void signalEndsLikeTheSession();
    void quitSignalStillDumpsCore();
    void closingAsksThePage_data();
    void closingAsksThePage();
    void closingOffTheMainPath_data();
    void closingOffTheMainPath();

private:
    // Closes the main window the way path names; false when the keys or the request failed.
    bool close(MarovineProcess &program, const QString &path);
    // The program in a folder of its own, with no core files anywhere, in a process group of its
    // own when asked (as a terminal's foreground job is).
    void prepare(MarovineProcess &program, const QTemporaryDir &folder, bool ownGroup);
    // Clicks into the page of the window (the main window's when none is named) and types until
    // the page has told the server.
    void typeIntoThePage(MarovineProcess &program, QString window = QString());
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

void TestEnding::typeIntoThePage(MarovineProcess &program, QString window)
{
    if (window.isEmpty())
        window = program.waitForMainWindow();
    const qsizetype typed = program.server().requests().count(u"/typed"_s);
    QVERIFY(program.xdotool({ u"windowfocus"_s, u"--sync"_s, window }));
    QVERIFY(program.xdotool({ u"mousemove"_s, u"--window"_s, window, u"300"_s, u"200"_s }));
    // The engine drops a click that comes before the page is painted: click until typing lands.
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return program.xdotool({ u"click"_s, u"1"_s })
                                 && program.xdotool({ u"type"_s, u"hello"_s })
                                 && QTest::qWaitFor(
                                         [&] {
                                             return program.server().requests().count(
                                                            u"/typed"_s)
                                                     > typed;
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
            : open == u"guestbook"_s                 ? guestbookPage(true)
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

bool TestEnding::close(MarovineProcess &program, const QString &path)
{
    const QString window = program.waitForMainWindow();
    if (path == u"close box"_s)
        return FramedDisplay::closeWindow(window);
    if (path == u"Alt+F4"_s)
        return program.xdotool({ u"windowactivate"_s, u"--sync"_s, window })
                && program.xdotool({ u"key"_s, u"alt+F4"_s });
    if (path == u"window menu"_s) {
        // openbox's window menu (Alt+Space), its last entry, Close, round the top. The menu is
        // openbox's own window, which no search of the program's finds: given time to open.
        if (!program.xdotool({ u"windowactivate"_s, u"--sync"_s, window })
            || !program.xdotool({ u"key"_s, u"alt+space"_s }))
            return false;
        QTest::qWait(500);
        return program.pressKeys({ u"Up"_s, u"Return"_s });
    }
    if (!program.focusMainWindow())
        return false;
    if (path == u"Esc"_s)
        return program.xdotool({ u"key"_s, u"Escape"_s });
    // 退出 is above the first entry of 关于软件, round the top.
    return program.openAboutMenuByKeyboard() && program.pressKeys({ u"Up"_s, u"Return"_s });
}

void TestEnding::closingAsksThePage_data()
{
    // path: how the user closes; page: whether the page asks to be asked (a beforeunload
    // handler) and whether the user typed into it; stay: the answer to the page's question.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("stay");
    for (const QString &path :
         { u"Esc"_s, u"close box"_s, u"window menu"_s, u"Alt+F4"_s, u"退出"_s }) {
        QTest::addRow("%s, no handler, typed", qPrintable(path)) << path << u"no handler"_s << false;
        QTest::addRow("%s, handler, untouched", qPrintable(path)) << path << u"untouched"_s << false;
        QTest::addRow("%s, handler, typed, leave", qPrintable(path)) << path << u"typed"_s << false;
        QTest::addRow("%s, handler, typed, stay", qPrintable(path)) << path << u"typed"_s << true;
    }
}

void TestEnding::closingAsksThePage()
{
    QFETCH(QString, path);
    QFETCH(QString, page);
    QFETCH(bool, stay);
    FramedDisplay display;
    if (path != u"Esc"_s && path != u"退出"_s && !display.startForChildren())
        return;
    QTemporaryDir folder;
    MarovineProcess program;
    prepare(program, folder, false);
    const QString failed =
            program.startWithMainWindow(guestbookPage(page != u"no handler"_s), startTimeout);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    if (page != u"untouched"_s)
        typeIntoThePage(program);
    const bool asked = page == u"typed"_s;

    QVERIFY(close(program, path));
    // Asked only where the page asks and the user acted in it; otherwise the program ends at once
    // (waitForWindow returns as soon as it has).
    const QString question = program.waitForWindow(questionTitle, asked ? startTimeout : 10000);
    QVERIFY2(question.isEmpty() != asked, qPrintable(program.describe()));
    if (asked) {
        QVERIFY(program.xdotool({ u"windowfocus"_s, u"--sync"_s, question }));
        QVERIFY(program.pressKeys({ stay ? u"Escape"_s : u"Return"_s }));
    }
    if (stay) {
        // The window stays, with the page as it was: not loaded again.
        QVERIFY2(program.waitForOnlyMainWindow(), qPrintable(program.describe()));
        QTest::qWait(1500);
        QCOMPARE(program.process().state(), QProcess::Running);
        QVERIFY(program.openedUrls().isEmpty());
        QCOMPARE(program.server().requests().count(u"/space.html"_s), 1);
        // Closed again, it asks again; leaving ends it.
        QVERIFY(close(program, path));
        const QString again = program.waitForWindow(questionTitle, startTimeout);
        QVERIFY2(!again.isEmpty(), qPrintable(program.describe()));
        QVERIFY(program.xdotool({ u"windowfocus"_s, u"--sync"_s, again }));
        QVERIFY(program.pressKeys({ u"Return"_s }));
    }
    expectNormalEnd(program);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!program.errorOutput().contains("WebEnginePage still not deleted"),
             program.errorOutput().constData());
}

void TestEnding::closingOffTheMainPath_data()
{
    // state: what else is so when the user presses Esc on a page that asks, after typing;
    // asked: whether the page's question comes.
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("asked");
    QTest::newRow("a window of the page's open") << u"page window"_s << true;
    QTest::newRow("a window of the page's asks, the page does not") << u"window asks"_s << true;
    QTest::newRow("not typed in, a catalogue item chosen") << u"chosen"_s << true;
    QTest::newRow("the page a blob: address the page made") << u"blob"_s << true;
    QTest::newRow("asked every time, then no more") << u"no more"_s << false;
    QTest::newRow("the question open, Esc on the window again") << u"closed twice"_s << true;
    QTest::newRow("renderer hung") << u"hung"_s << false;
    QTest::newRow("renderer gone") << u"renderer gone"_s << false;
    QTest::newRow("renderer gone while the page is asked") << u"gone while asked"_s << false;
    QTest::newRow("the first page still loading") << u"loading"_s << false;
}

void TestEnding::closingOffTheMainPath()
{
    QFETCH(QString, state);
    QFETCH(bool, asked);
    QTemporaryDir folder;
    MarovineProcess program;
    prepare(program, folder, false);
    program.server().addPage(u"/other.html"_s,
                             QByteArrayLiteral("<!doctype html><title>other</title>other"));
    const bool windowAsks = state == u"window asks"_s;
    if (windowAsks)
        program.server().addPage(u"/other.html"_s, guestbookPage(true));
    QByteArray page = guestbookPage(!windowAsks, state == u"page window"_s || windowAsks);
    if (state == u"hung"_s)
        page.replace("fetch('/typed');", "fetch('/typed').then(function () { for (;;) {} });");
    if (state == u"blob"_s) {
        // The page replaces itself with a copy it made, which asks as it did (and names the
        // server in full: nothing is relative to a blob: address).
        page.replace("fetch('/", "fetch(location.origin + '/");
        page = "<!doctype html><meta charset=\"utf-8\"><title>space</title><script>"
               "location = URL.createObjectURL(new Blob([atob('"
                + page.toBase64() + "')], { type: 'text/html' }));</script>";
    }
    if (state == u"loading"_s) {
        // Its server takes the request and never answers.
        program.server().hold();
        QVERIFY(program.start());
        QVERIFY(!program.waitForMainWindow(startTimeout).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(program.server().requests().contains(u"/space.html"_s),
                                 startTimeout);
    } else {
        const QString failed = program.startWithMainWindow(page, startTimeout);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        if (state == u"chosen"_s) {
            // The first item of the first menu, by keys: the page itself was never touched.
            QVERIFY(program.focusMainWindow());
            QVERIFY(program.pressKeys({ u"alt"_s }));
            QVERIFY(!program.pressKeyForNewWindow(u"Down"_s).isEmpty());
            QVERIFY(program.pressKeys({ u"Return"_s }));
        } else {
            typeIntoThePage(program);
        }
    }
    if (state == u"no more"_s) {
        // Two questions the user stays on; the third offers to let the page ask no more, and
        // the user takes it and stays once more.
        for (int question = 0; question < 3; ++question) {
            QVERIFY(close(program, u"Esc"_s));
            const QString shown = program.waitForWindow(questionTitle, startTimeout);
            QVERIFY2(!shown.isEmpty(), qPrintable(program.describe()));
            QVERIFY(program.xdotool({ u"windowfocus"_s, u"--sync"_s, shown }));
            // The question opens on its answer (确定, leave); the offer stands just before it.
            if (question == 2)
                QVERIFY(program.pressKeys({ u"shift+Tab"_s, u"space"_s }));
            QVERIFY(program.pressKeys({ u"Escape"_s }));
            QVERIFY2(program.waitForOnlyMainWindow(), qPrintable(program.describe()));
        }
    }
    if (state == u"page window"_s || windowAsks) {
        const QString window = program.waitForMainWindow();
        QVERIFY(program.xdotool({ u"mousemove"_s, u"--window"_s, window, u"300"_s, u"80"_s }));
        QVERIFY(program.xdotool({ u"click"_s, u"1"_s }));
        const QString opened = program.waitForOtherWindow(u"127\\.0\\.0\\.1 – "_s,
                                                          startTimeout).id;
        QVERIFY2(!opened.isEmpty(), qPrintable(program.describe()));
        if (windowAsks) {
            // Typed into the window's own entry; then the user stays when first asked.
            typeIntoThePage(program, opened);
            QVERIFY(close(program, u"Esc"_s));
            const QString shown = program.waitForWindow(questionTitle, startTimeout);
            QVERIFY2(!shown.isEmpty(), qPrintable(program.describe()));
            QVERIFY(program.xdotool({ u"windowfocus"_s, u"--sync"_s, shown }));
            QVERIFY(program.pressKeys({ u"Escape"_s }));
            QTRY_VERIFY2(program.visibleWindows().size() == 2, qPrintable(program.describe()));
            QTest::qWait(500);
            QVERIFY2(program.visibleWindows().size() == 2, qPrintable(program.describe()));
        }
    } else if (state == u"hung"_s) {
        QTest::qWait(500);
    } else if (state == u"renderer gone"_s) {
        const QList<qint64> renderers = renderersOf(program.process().processId());
        QVERIFY(!renderers.isEmpty());
        for (qint64 renderer : renderers)
            QVERIFY(killProcess(renderer));
    }

    QList<qint64> stopped;
    if (state == u"gone while asked"_s) {
        // The question cannot come before the renderer has gone: it stops first, and dies once
        // the engine has asked it.
        stopped = renderersOf(program.process().processId());
        QVERIFY(!stopped.isEmpty());
        for (qint64 renderer : std::as_const(stopped))
            QCOMPARE(::kill(pid_t(renderer), SIGSTOP), 0);
    }
    QVERIFY(close(program, u"Esc"_s));
    if (!stopped.isEmpty()) {
        QTest::qWait(300);
        for (qint64 renderer : std::as_const(stopped))
            QVERIFY(killProcess(renderer));
    }
    const QString question = program.waitForWindow(questionTitle, asked ? startTimeout : 10000);
    QVERIFY2(question.isEmpty() != asked, qPrintable(program.describe()));
    if (state == u"closed twice"_s) {
        // The user insists: a second close over the question leaves.
        QVERIFY(close(program, u"Esc"_s));
    } else if (asked) {
        QVERIFY(program.xdotool({ u"windowfocus"_s, u"--sync"_s, question }));
        QVERIFY(program.pressKeys({ u"Return"_s }));
    }
    expectNormalEnd(program);
}

MAROVINE_TEST_MAIN(TestEnding)
#include "tst_ending.moc"
