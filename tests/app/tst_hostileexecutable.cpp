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

// A link over the whole window to a file whose name the page chose, in its download attribute or
// in the server's Content-Disposition.
QByteArray namedFilePage(const QString &link)
{
    return u"<!doctype html><html><head><meta charset=\"utf-8\"><title>space</title></head>"
           "<body style=\"margin: 0\">%1 style=\"display: block; width: 100vw; height: 100vh\">"
           "save</a><script>fetch('/loaded');</script></body></html>"_s.arg(link)
            .toUtf8();
}

// Every way a page keeps something of its own, as sites and ads use them on every load; it says
// so once each has answered.
const QByteArray storingPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body>
<script>
const kept = new Uint8Array(256 * 1024).fill(7);
const indexed = new Promise(function (done) {
    const opening = indexedDB.open('kept', 1);
    opening.onupgradeneeded = function () { opening.result.createObjectStore('things'); };
    opening.onsuccess = function () {
        const writing = opening.result.transaction('things', 'readwrite');
        writing.objectStore('things').put(kept, 'key');
        writing.oncomplete = done;
        writing.onerror = done;
    };
    opening.onerror = done;
});
const cached = caches.open('kept').then(function (cache) {
    return cache.put('/kept', new Response(kept));
});
const worker = navigator.serviceWorker.register('/worker.js').then(function () {
    return navigator.serviceWorker.ready;
});
localStorage.setItem('kept', 'yes');
sessionStorage.setItem('kept', 'yes');
document.cookie = 'kept=yes; max-age=86400';
Promise.allSettled([indexed, cached, worker, navigator.storage.estimate()]).then(function (all) {
    fetch('/stored?' + all.map(function (one) { return one.status; }).join(','))
        .then(function () { fetch('/loaded'); });
});
</script></body></html>)");

const QByteArray mailLinkPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head>
<body style="margin: 0">
<a href="mailto:someone@example.org" style="display: block; width: 100vw; height: 100vh">write</a>
<script>fetch('/loaded');</script>
</body></html>)");

// The files a process has open, by number, with what each is.
QStringList openFiles(qint64 pid)
{
    QStringList files;
    const QDir folder(u"/proc/%1/fd"_s.arg(pid));
    const QStringList numbers = folder.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &number : numbers)
        files.append(number + u" → "_s + QFile::symLinkTarget(folder.filePath(number)));
    return files;
}

bool onlyStandardChannels(const QStringList &files)
{
    return files.size() == 3 && files.at(0).startsWith(u"0 "_s) && files.at(1).startsWith(u"1 "_s)
            && files.at(2).startsWith(u"2 "_s);
}

// The state letter and parent of a process, from /proc/<pid>/stat; an empty state when it is gone.
std::pair<char, qint64> processState(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return { '\0', 0 };
    // "pid (name) state ppid …", where the name may hold anything but its last parenthesis.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const QByteArray state = fields.value(0);
    return { state.isEmpty() ? '\0' : state.at(0), fields.value(1).toLongLong() };
}

// Whether the process runs: a zombie has ended, whether or not anyone has reaped it yet.
bool runs(qint64 pid)
{
    const char state = processState(pid).first;
    return state != '\0' && state != 'Z' && state != 'X';
}

// The processes the process started, and theirs, running now (the engine's rename themselves,
// so their command lines and environments tell nothing).
QList<qint64> descendantsOf(qint64 ancestor)
{
    QHash<qint64, QList<qint64>> children;
    const QStringList pids = QDir(u"/proc"_s).entryList({ u"[0-9]*"_s }, QDir::Dirs);
    for (const QString &pid : pids)
        children[processState(pid.toLongLong()).second].append(pid.toLongLong());
    QList<qint64> found;
    QList<qint64> next { ancestor };
    while (!next.isEmpty()) {
        const QList<qint64> below = children.value(next.takeFirst());
        for (qint64 pid : below) {
            if (runs(pid)) {
                found.append(pid);
                next.append(pid);
            }
        }
    }
    return found;
}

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
    void savedUnderASafeName_data();
    void storageLeavesNothing_data();
    void storageLeavesNothing();
    void startedProgramsHoldNothingOfTheProgram_data();
    void startedProgramsHoldNothingOfTheProgram();
    void savedUnderASafeName();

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

void TestHostileExecutable::savedUnderASafeName_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QByteArray>("content");
    // A desktop entry that reads as a picture: its extension shown reversed.
    QTest::newRow("download attribute turned round")
            << namedFilePage(u"<a download=\"photo&#x202E;gpj.desktop\" "
                             "href=\"data:text/plain,entry\""_s)
            << u"photogpj.desktop"_s << QByteArrayLiteral("entry");
    // The user's own hidden file, one Return away from being overwritten.
    QTest::newRow("Content-Disposition with folders")
            << namedFilePage(u"<a href=\"/file\""_s) << u"bashrc"_s
            << QByteArrayLiteral("from the site");
}

void TestHostileExecutable::savedUnderASafeName()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, saved);
    QFETCH(QByteArray, content);
    MarovineProcess program;
    program.server().addPage(u"/file"_s, QByteArrayLiteral("from the site"),
                             QByteArrayLiteral("application/octet-stream"),
                             QByteArrayLiteral("Content-Disposition: attachment; "
                                               "filename=\"../../.bashrc\"\r\n"));
    const QDir home(program.homePath());
    QFile own(home.filePath(u".bashrc"_s));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("the user's own");
    own.close();

    startAndWaitForPage(program, page);
    const QString window = program.waitForMainWindow();
    QVERIFY(program.xdotool({ u"mousemove"_s, u"--window"_s, window, u"400"_s, u"300"_s }));
    ProgramWindow dialog;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         if (!program.xdotool({ u"click"_s, u"1"_s }))
                             return false;
                         dialog = program.waitForOtherWindow(u"^保存文件$"_s, 1000);
                         return !dialog.id.isEmpty();
                     },
                     startTimeout),
             qPrintable(program.describe()));
    // The name offered is taken as it stands.
    QVERIFY(program.xdotool({ u"windowfocus"_s, u"--sync"_s, dialog.id }));
    QVERIFY(program.xdotool({ u"key"_s, u"Return"_s }));
    const QString target = home.filePath(saved);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target).size() == content.size(), startTimeout);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArrayLiteral("the user's own"));

    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    expectNormalEnd(program);
    QStringList written = program.writtenToHome();
    written.sort();
    QCOMPARE(written, (QStringList { u".bashrc"_s, saved }));
}

void TestHostileExecutable::storageLeavesNothing_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("closed") << false;
    QTest::newRow("killed, then run again") << true;
}

void TestHostileExecutable::storageLeavesNothing()
{
    QFETCH(bool, killed);
    // The user's runtime and temporary folders, to see what stays in them.
    QTemporaryDir runtime;
    QTemporaryDir temporary;
    QVERIFY(runtime.isValid() && temporary.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto run = [&](bool kill) {
        MarovineProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        environment.insert(u"TMPDIR"_s, temporary.path());
        program.process().setProcessEnvironment(environment);
        program.server().addPage(u"/worker.js"_s, QByteArrayLiteral("self.onfetch = null;"),
                                 QByteArrayLiteral("text/javascript"));
        startAndWaitForPage(program, storingPage);
        const QStringList stored = program.server().requests().filter(u"/stored?"_s);
        QCOMPARE(stored, QStringList { u"/stored?fulfilled,fulfilled,fulfilled,fulfilled"_s });
        // Nothing of it in the home folder while the program runs either.
        QStringList written = program.writtenToHome();
        QVERIFY2(written.isEmpty(), qPrintable(written.join(u' ')));
        if (kill) {
            program.process().kill();
            QVERIFY(program.waitForExit(20000));
        } else {
            QVERIFY(program.waitForMainWindow().size() > 0);
            QVERIFY(program.focusMainWindow());
            QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
            expectNormalEnd(program);
        }
        written = program.writtenToHome();
        QVERIFY2(written.isEmpty(), qPrintable(written.join(u' ')));
    };
    run(killed);
    if (QTest::currentTestFailed())
        return;
    if (killed) {
        // What a killed program left cannot go with it; the next run takes it away.
        run(false);
        if (QTest::currentTestFailed())
            return;
    }
    const QStringList left = MarovineProcess::writtenUnder(runtime.path())
            + MarovineProcess::writtenUnder(temporary.path());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
}

void TestHostileExecutable::startedProgramsHoldNothingOfTheProgram_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<bool>("killed");
    QTest::newRow("the default browser at the end") << false << false;
    QTest::newRow("a mailto: program, then the default browser") << true << false;
    // Nothing opens at the end then, and the engine's processes must still see the program go.
    QTest::newRow("a mailto: program, then the program killed") << true << true;
}

void TestHostileExecutable::startedProgramsHoldNothingOfTheProgram()
{
    QFETCH(bool, mail);
    QFETCH(bool, killed);
    MarovineProcess program;
    program.keepDefaultBrowserRunning();
    // The desktop's xdg-mime, which the program asks for the mail program's name, stays a moment
    // to be looked at.
    QTemporaryDir desktop;
    QVERIFY(desktop.isValid());
    QFile query(desktop.filePath(u"xdg-mime"_s));
    QVERIFY(query.open(QIODevice::WriteOnly));
    query.write("#!/bin/sh\necho $$ > \"$(dirname \"$0\")/asked\"\nexec sleep 1\n");
    query.close();
    query.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PATH"_s, desktop.path() + u':' + environment.value(u"PATH"_s));
    program.process().setProcessEnvironment(environment);
    startAndWaitForPage(program, mail ? mailLinkPage : QByteArrayLiteral(
            "<!doctype html><title>space</title>space<script>fetch('/loaded');</script>"));
    const QString window = program.waitForMainWindow();
    if (mail) {
        QVERIFY(program.xdotool({ u"mousemove"_s, u"--window"_s, window, u"400"_s, u"300"_s }));
        // The engine drops clicks that come before the page is painted: click until it asks.
        QFile asked(desktop.filePath(u"asked"_s));
        QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return program.xdotool({ u"click"_s, u"1"_s })
                                     && QTest::qWaitFor([&] { return asked.size() > 0; }, 1000);
                         },
                         startTimeout),
                 qPrintable(program.describe()));
        QVERIFY(asked.open(QIODevice::ReadOnly));
        const QStringList files = openFiles(asked.readAll().trimmed().toLongLong());
        QVERIFY2(onlyStandardChannels(files), qPrintable(files.join(u", "_s)));
        const ProgramWindow question = program.waitForOtherWindow(u"^用其他程序打开$"_s);
        QVERIFY2(!question.id.isEmpty(), qPrintable(program.describe()));
        // 打开 is the default button.
        QVERIFY(program.xdotool({ u"windowfocus"_s, u"--sync"_s, question.id }));
        QVERIFY(program.xdotool({ u"key"_s, u"Return"_s }));
        QTRY_COMPARE_WITH_TIMEOUT(program.defaultBrowserPids().size(), 1, startTimeout);
    }
    const QList<qint64> engine = descendantsOf(program.process().processId());
    QVERIFY2(engine.size() > 1, "the engine's processes are not there to be seen");
    if (killed) {
        program.process().kill();
        QVERIFY(program.waitForExit(20000));
    } else {
        QVERIFY(program.focusMainWindow());
        QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
        QVERIFY2(program.waitForExit(20000), "the program did not end");
        QCOMPARE(program.exitCode(), 0);
    }
    const qsizetype opened = (mail ? 1 : 0) + (killed ? 0 : 1);
    QTRY_COMPARE_WITH_TIMEOUT(program.defaultBrowserPids().size(), opened, startTimeout);

    // Each program started has standard input, output and error, and nothing else of Marovine's.
    const QList<qint64> started = program.defaultBrowserPids();
    for (qint64 pid : started) {
        const QStringList files = openFiles(pid);
        QVERIFY2(onlyStandardChannels(files), qPrintable(files.join(u", "_s)));
    }
    // And the engine's processes end with the program, while those programs live on.
    QStringList left;
    QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                left.clear();
                for (qint64 pid : engine) {
                    QFile command(u"/proc/%1/cmdline"_s.arg(pid));
                    if (!started.contains(pid) && runs(pid) && command.open(QIODevice::ReadOnly))
                        left.append(QString::fromLocal8Bit(command.readAll().replace('\0', ' ')));
                }
                return left.isEmpty();
            }(),
            qPrintable(left.join(u", "_s)), 10000);
    for (qint64 pid : started)
        QVERIFY(runs(pid));
}

MAROVINE_TEST_MAIN(TestHostileExecutable)
#include "tst_hostileexecutable.moc"
