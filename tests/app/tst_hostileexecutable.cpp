// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frameddisplay.h"
#include "localserver.h"
#include "marovineprocess.h"
#include "testmain.h"
#include "toolrun.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// The real program on pages that try to take it over: what it writes to its standard error, and
// how it ends, with exit code 0 and the maker's page opened once.
namespace {

constexpr int startTimeout = 60000;

const QByteArray consoleFloodPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body>
<script>
const line = 'flood '.repeat(50);
let rounds = 0;
// About 6 MB of console lines, then an alert: the engine hands the program the lines before the
// alert, in the order the page wrote them.
const flood = setInterval(function () {
    for (let i = 0; i < 500; ++i) { console.error(line + i); console.log(line); }
    if (++rounds === 20) {
        clearInterval(flood);
        alert('flooded');
    }
}, 0);
fetch('/loaded');
</script></body></html>)");

const QByteArray alertLoopPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body>
<script>fetch('/loaded').then(function () { for (;;) alert('again'); });</script>
</body></html>)");

const QByteArray filePickerPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head>
<body style="margin: 0">
<button id="save" style="width: 100vw; height: 100vh"
        onclick="window.showSaveFilePicker ? window.showSaveFilePicker().catch(function () {})
                                           : document.title = 'no picker';">save</button>
<script>fetch('/loaded');</script>
</body></html>)");

// The window it opens is written into by the opener, from a click anywhere or from the item the
// user chooses in a menu.
const QByteArray blankPopupPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head>
<body style="margin: 0">
<button id="open" style="width: 100vw; height: 100vh">open</button>
<script>
function fill() {
    const w = window.open('');
    w.document.write('<title>written</title><h1>x</h1>');
    w.document.close();
    fetch('/written');
}
document.getElementById('open').onclick = fill;
window.space_addItem = fill;
fetch('/loaded');
</script>
</body></html>)html");

// A chooser over the whole window: a click anywhere opens it.
QByteArray chooserPage(const QString &type)
{
    return u"<!doctype html><html><head><meta charset=\"utf-8\"><title>space</title></head>"
           "<body style=\"margin: 0\"><input id=\"chooser\" type=\"%1\""
           " style=\"width: 100vw; height: 100vh\"><script>fetch('/loaded');"
           "document.addEventListener('mousedown', function () { fetch('/pressed'); }, true);"
           "</script>"
           "</body></html>"_s.arg(type)
            .toUtf8();
}

// A file the page made itself, saved from a link over the whole window: the program asks where.
const QByteArray savedLinkPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head>
<body style="margin: 0">
<a download="note.txt" href="data:text/plain,note" style="display: block; width: 100vw; height: 100vh">save</a>
<script>fetch('/loaded');
document.addEventListener('mousedown', function () { fetch('/pressed'); }, true);</script>
</body></html>)");

// Processes still running with this home folder: what the program started and left behind.
QStringList processesWithHome(const QString &home)
{
    QStringList found;
    const QByteArray wanted = "HOME=" + QFile::encodeName(home);
    const QStringList pids = QDir(u"/proc"_s).entryList({ u"[0-9]*"_s }, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile environ(u"/proc/%1/environ"_s.arg(pid));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        if (environ.readAll().split('\0').contains(wanted)) {
            QFile command(u"/proc/%1/cmdline"_s.arg(pid));
            found.append(pid + u' '
                         + (command.open(QIODevice::ReadOnly)
                                    ? QString::fromLocal8Bit(command.readAll().replace('\0', ' '))
                                    : QString()));
        }
    }
    return found;
}

} // namespace

class TestHostileExecutable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void consoleFloodStaysOutOfStandardError();
    void dialogLoopEndsWithZero_data();
    void dialogLoopEndsWithZero();
    void filePickerThenExitEndsWithZero();
    void choosersLetTheUserLeave_data();
    void choosersLetTheUserLeave();
    void dialogLeavesTheKeyboardWithAnotherProgram();
    void noSessionBusStarted();
    void blankPopupWrittenToEndsWithZero_data();
    void blankPopupWrittenToEndsWithZero();

private:
    void startAndWaitForPage(MarovineProcess &program, const QByteArray &page);
    void expectNormalEnd(MarovineProcess &program);
};

void TestHostileExecutable::startAndWaitForPage(MarovineProcess &program, const QByteArray &page)
{
    program.captureErrorOutput();
    const QString failed = program.startWithMainWindow(page, startTimeout);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestHostileExecutable::expectNormalEnd(MarovineProcess &program)
{
    QVERIFY2(program.waitForExit(20000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
    // The engine says so when the program has left a page for it to release as the
    // application goes, after the rest of Qt it needs for that is gone.
    QVERIFY2(!program.errorOutput().contains("WebEnginePage still not deleted"),
             program.errorOutput().constData());
}

void TestHostileExecutable::consoleFloodStaysOutOfStandardError()
{
    MarovineProcess program;
    startAndWaitForPage(program, consoleFloodPage);
    const QString dialog = program.waitForWindow(u"上的网页显示$"_s, startTimeout);
    QVERIFY2(!dialog.isEmpty(), "the page did not finish its flood");
    // What the program wrote of the lines was in the pipe before it mapped the dialog.
    QCoreApplication::processEvents();
    QVERIFY2(!program.errorOutput().contains("flood"), program.errorOutput().right(300).constData());

    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    expectNormalEnd(program);
}

void TestHostileExecutable::dialogLoopEndsWithZero_data()
{
    QTest::addColumn<bool>("framed");
    QTest::addColumn<QString>("key");
    QTest::newRow("Esc in the main window") << false << u"Escape"_s;
    QTest::newRow("the window manager's close, Alt+F4") << true << u"alt+F4"_s;
}

void TestHostileExecutable::dialogLoopEndsWithZero()
{
    QFETCH(bool, framed);
    QFETCH(QString, key);
    FramedDisplay display;
    if (framed && !display.startForChildren())
        return;
    MarovineProcess program;
    startAndWaitForPage(program, alertLoopPage);
    const QString dialog = program.waitForWindow(u"上的网页显示$"_s, startTimeout);
    QVERIFY2(!dialog.isEmpty(), "the page's dialog did not show");

    // The dialog has the keyboard; the user goes back to the main window and closes it.
    QVERIFY(program.xdotool({ framed ? u"windowactivate"_s : u"windowfocus"_s, u"--sync"_s,
                              program.waitForMainWindow() }));
    QVERIFY(program.xdotool({ u"key"_s, key }));
    expectNormalEnd(program);
}

void TestHostileExecutable::filePickerThenExitEndsWithZero()
{
    MarovineProcess program;
    startAndWaitForPage(program, filePickerPage);
    const QString window = program.waitForMainWindow();
    QVERIFY(program.xdotool({ u"mousemove"_s, u"--window"_s, window, u"400"_s, u"300"_s }));
    QVERIFY(program.xdotool({ u"click"_s, u"1"_s }));
    // Whatever the page got, the program still ends cleanly.
    QVERIFY(program.waitForWindow(u"."_s, 2000).size() > 0);
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    expectNormalEnd(program);
}

void TestHostileExecutable::choosersLetTheUserLeave_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("framed");
    QTest::addColumn<QStringList>("ending");
    const QStringList esc { u"Escape"_s };
    const QStringList altF4 { u"alt+F4"_s };
    // 退出 is above the first entry of 关于软件, the last title.
    const QStringList exit { u"alt"_s, u"Left"_s, u"Down"_s, u"Up"_s, u"Return"_s };
    const QByteArray file = chooserPage(u"file"_s);
    const QByteArray colour = chooserPage(u"color"_s);
    QTest::newRow("file chooser, Esc") << file << u"选择要上传的文件"_s << false << esc;
    QTest::newRow("file chooser, 退出") << file << u"选择要上传的文件"_s << false << exit;
    QTest::newRow("file chooser, Alt+F4") << file << u"选择要上传的文件"_s << true << altF4;
    QTest::newRow("colour chooser, Esc") << colour << u"选择颜色"_s << false << esc;
    QTest::newRow("colour chooser, 退出") << colour << u"选择颜色"_s << false << exit;
    QTest::newRow("colour chooser, Alt+F4") << colour << u"选择颜色"_s << true << altF4;
    QTest::newRow("where to save, Esc") << savedLinkPage << u"保存文件"_s << false << esc;
    QTest::newRow("where to save, Alt+F4") << savedLinkPage << u"保存文件"_s << true << altF4;
}

void TestHostileExecutable::choosersLetTheUserLeave()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, caption);
    QFETCH(bool, framed);
    QFETCH(QStringList, ending);
    FramedDisplay display;
    if (framed && !display.startForChildren())
        return;
    MarovineProcess program;
    // A Chinese desktop: the chooser speaks its language.
    QProcessEnvironment environment = program.process().processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"LC_ALL"_s);
    environment.remove(u"LC_MESSAGES"_s);
    environment.remove(u"LANGUAGE"_s);
    environment.insert(u"LANG"_s, u"zh_CN.UTF-8"_s);
    program.process().setProcessEnvironment(environment);
    startAndWaitForPage(program, page);
    const QString window = program.waitForMainWindow();
    QVERIFY(program.xdotool({ u"mousemove"_s, u"--window"_s, window, u"400"_s, u"300"_s }));
    // The engine drops clicks that come before the page is painted: click until the page has
    // one, then wait for the chooser, however long it takes (a second click would close it).
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         if (!program.xdotool({ u"click"_s, u"1"_s }))
                             return false;
                         return QTest::qWaitFor(
                                 [&] { return program.server().requests().contains(u"/pressed"_s); },
                                 1000);
                     },
                     startTimeout),
             qPrintable(program.describe()));
    const ProgramWindow chooser = program.waitForOtherWindow(caption, startTimeout);
    QCOMPARE(chooser.name, caption);

    // The user goes back to the main window and leaves from there, the chooser still open.
    QVERIFY(program.xdotool({ framed ? u"windowactivate"_s : u"windowfocus"_s, u"--sync"_s,
                              window }));
    QVERIFY(program.pressKeys(ending));
    expectNormalEnd(program);
    const QStringList written = program.writtenToHome();
    QVERIFY2(written.isEmpty(), qPrintable(written.join(u' ')));
}

void TestHostileExecutable::dialogLeavesTheKeyboardWithAnotherProgram()
{
    FramedDisplay display;
    if (!display.startForChildren())
        return;
    // The program the user works in meanwhile.
    QProcess other;
    other.start(u"xmessage"_s, { u"-title"_s, u"other program"_s, u"typing here"_s });
    QVERIFY(other.waitForStarted());
    const auto stopOther = qScopeGuard([&] {
        other.kill();
        other.waitForFinished();
    });

    MarovineProcess program;
    startAndWaitForPage(program, QByteArrayLiteral(
            "<!doctype html><meta charset=\"utf-8\"><title>space</title>space<script>"
            "fetch('/loaded').then(function () {"
            " setTimeout(function () { alert('later'); }, 3000); });</script>"));
    QString otherWindow;
    QVERIFY(QTest::qWaitFor(
            [&] {
                const ToolRun search = runTool(u"xdotool"_s,
                                               { u"search"_s, u"--onlyvisible"_s, u"--name"_s,
                                                 u"^other program$"_s },
                                               5000);
                otherWindow = QString::fromLatin1(search.output).trimmed().section(u'\n', 0, 0);
                return !otherWindow.isEmpty();
            },
            startTimeout));
    QVERIFY(program.xdotool({ u"windowactivate"_s, u"--sync"_s, otherWindow }));

    const QString dialog = program.waitForOtherWindow(u"^127\\.0\\.0\\.1 上的网页显示$"_s,
                                                      startTimeout).id;
    QVERIFY2(!dialog.isEmpty(), qPrintable(program.describe()));
    // The window asks for attention instead. The window manager has that request after the
    // dialog's map, so by then it has settled where the dialog's map puts the keyboard.
    const QString window = program.waitForMainWindow();
    QByteArray state;
    QTRY_VERIFY2_WITH_TIMEOUT(
            (state = runTool(u"xprop"_s, { u"-id"_s, window, u"_NET_WM_STATE"_s }, 5000).output)
                    .contains("_NET_WM_STATE_DEMANDS_ATTENTION"),
            state.constData(), startTimeout);
    const ToolRun active = runTool(u"xdotool"_s, { u"getactivewindow"_s }, 5000);
    QCOMPARE(QString::fromLatin1(active.output).trimmed(), otherWindow);

    // Back in the program, the dialog has the keyboard.
    QVERIFY(program.xdotool({ u"windowactivate"_s, window }));
    QTRY_COMPARE_WITH_TIMEOUT(
            QString::fromLatin1(runTool(u"xdotool"_s, { u"getactivewindow"_s }, 5000).output)
                    .trimmed(),
            dialog, startTimeout);
    QVERIFY(program.xdotool({ u"windowactivate"_s, window }));
    QVERIFY(program.xdotool({ u"windowfocus"_s, u"--sync"_s, window }));
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    expectNormalEnd(program);
}

void TestHostileExecutable::noSessionBusStarted()
{
    // A bare X session: no session bus, none in the runtime folder either.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    MarovineProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    program.process().setProcessEnvironment(environment);
    startAndWaitForPage(program, QByteArrayLiteral("<!doctype html><title>space</title>space"
                                                   "<script>fetch('/loaded');</script>"));
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    expectNormalEnd(program);
    const QStringList written = program.writtenToHome();
    QVERIFY2(written.isEmpty(), qPrintable(written.join(u' ')));
    const QStringList left = processesWithHome(program.homePath());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));
}

void TestHostileExecutable::blankPopupWrittenToEndsWithZero_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("clicked") << false;
    QTest::newRow("chosen from a menu") << true;
}

void TestHostileExecutable::blankPopupWrittenToEndsWithZero()
{
    QFETCH(bool, fromMenu);
    MarovineProcess program;
    startAndWaitForPage(program, blankPopupPage);
    const QString window = program.waitForMainWindow();
    if (fromMenu) {
        // Alt puts the menu bar under the keyboard on its first title, Down opens it on its
        // first item, Return chooses it.
        QVERIFY(program.focusMainWindow());
        QVERIFY(program.pressKeys({ u"alt"_s }));
        QVERIFY(!program.pressKeyForNewWindow(u"Down"_s).isEmpty());
        QVERIFY(program.pressKeys({ u"Return"_s }));
    } else {
        QVERIFY(program.xdotool({ u"mousemove"_s, u"--window"_s, window, u"400"_s, u"300"_s }));
        QVERIFY(program.xdotool({ u"click"_s, u"1"_s }));
    }
    QVERIFY2(!program.waitForOtherWindow(u"written"_s, startTimeout).id.isEmpty(),
             qPrintable(program.describe()));
    QTRY_VERIFY(program.server().requests().contains(u"/written"_s));
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    expectNormalEnd(program);
}

MAROVINE_TEST_MAIN(TestHostileExecutable)
#include "tst_hostileexecutable.moc"
