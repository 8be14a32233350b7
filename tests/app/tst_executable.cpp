// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browser/enginecomposition.h"
#include "localserver.h"
#include "marovineprocess.h"
#include "testconfig.h"
#include "testmain.h"
#include "toolrun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLibraryInfo>
#include <QScreen>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int startTimeout = 60000;

// Loops for ever once it has told the server it is loaded: the program must end all the same.
const QByteArray loopingSpacePage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body>
<script>fetch('/loaded').then(function () { for (;;) {} });</script>
</body></html>)");

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

bool somethingListensOn(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(u"/proc/%1/%2"_s.arg(pid).arg(QLatin1StringView(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The namespace a process is in, as "user:[4026531837]"; empty when it is gone.
QByteArray namespaceOf(qint64 pid, const char *kind)
{
    const QByteArray path = u"/proc/%1/ns/%2"_s.arg(pid).arg(QLatin1StringView(kind)).toLatin1();
    char target[128];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

// The engine's renderer processes among the descendants of a process.
QList<qint64> renderersUnder(qint64 root)
{
    QHash<qint64, qint64> parents;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray stat = procFile(pid, "stat");
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, fields.at(1).toLongLong());
    }
    QList<qint64> renderers;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        qint64 up = it.value();
        while (up > 1 && up != root)
            up = parents.value(up, 0);
        if (up == root && procFile(it.key(), "cmdline").contains("--type=renderer"))
            renderers.append(it.key());
    }
    return renderers;
}

// The error box the program shows for an engine that cannot be made, captioned with the
// program's name alone, with no main window: answered, it ends the program with -1, and neither
// the maker's page nor any page was asked for.
void answerTheEngineErrorBox(MarovineProcess &program)
{
    const QString box = program.waitForWindow(u"^Marovine$"_s, startTimeout);
    QVERIFY2(!box.isEmpty(), qPrintable(u"no error box: "_s + program.describe()));
    QVERIFY(program.visibleWindows(u"^Marovine \\| "_s).isEmpty());
    QVERIFY(program.xdotool({ u"windowfocus"_s, u"--sync"_s, box }));
    QVERIFY(program.xdotool({ u"key"_s, u"Return"_s }));
    QVERIFY2(program.waitForExit(10000), "the program did not end after the box");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 255);
    QVERIFY(program.openedUrls().isEmpty());
    QCOMPARE(program.server().requests(), QStringList());
}

} // namespace

class TestExecutable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void escapeEndsALoopingPageWithZero_data();
    void escapeEndsALoopingPageWithZero();
    void takesNoOptions();
    void engineReportOnlyWhenAsked_data();
    void engineReportOnlyWhenAsked();
    void renderersSandboxedForAUser();
    void drawsThePageWithTheCompositionChosen_data();
    void drawsThePageWithTheCompositionChosen();
    void missingEngineEndsWithMinusOne();
    void noDisplayEndsWithMinusOneAndSaysSo_data();
    void noDisplayEndsWithMinusOneAndSaysSo();
    void addressSpaceTooSmallEndsWithMinusOne_data();
    void addressSpaceTooSmallEndsWithMinusOne();
    void helperInTheBinariesFolderIsFound();

private:
    void startAndWaitForPage(MarovineProcess &program);
};

void TestExecutable::startAndWaitForPage(MarovineProcess &program)
{
    const QString failed = program.startWithMainWindow(loopingSpacePage, startTimeout);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestExecutable::escapeEndsALoopingPageWithZero_data()
{
    // The program changes a few variables of its environment for itself and the engine (the
    // sandbox off as root, the engine's accessibility on, the engine's own switches from outside
    // ignored); the default browser must still start with the user's own.
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("userValue");
    QTest::newRow("engine sandbox switch not set") << u"QTWEBENGINE_DISABLE_SANDBOX"_s << QString();
    QTest::newRow("engine accessibility not set")
            << u"QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"_s << QString();
    QTest::newRow("engine switches set by the user")
            << u"QTWEBENGINE_CHROMIUM_FLAGS"_s << u"--lang=fr"_s;
}

void TestExecutable::escapeEndsALoopingPageWithZero()
{
    QFETCH(QString, variable);
    QFETCH(QString, userValue);
    MarovineProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(variable);
    if (!userValue.isNull())
        env.insert(variable, userValue);
    program.process().setProcessEnvironment(env);
    startAndWaitForPage(program);
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));

    QVERIFY2(program.waitForExit(10000), "Esc did not end the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
    // No profile, page cache, cookies, history or settings in the user's home.
    QCOMPARE(program.writtenToHome(), QStringList());
    const QProcessEnvironment browserEnv = program.defaultBrowserEnvironment();
    QVERIFY(browserEnv.contains(u"PATH"_s));
    QCOMPARE(browserEnv.contains(variable), !userValue.isNull());
    QCOMPARE(browserEnv.value(variable, QString()), userValue);
}

void TestExecutable::takesNoOptions()
{
    // Neither the command line nor the engine's environment switches reach the engine.
    const quint16 commandLinePort = freePort();
    const quint16 environmentPort = freePort();
    const quint16 flagsPort = freePort();
    MarovineProcess program;
    program.process().setArguments({ u"--remote-debugging-port=%1"_s.arg(commandLinePort),
                                     u"-platform"_s, u"offscreen"_s,
                                     u"--maker=https://elsewhere.example.org/"_s });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QTWEBENGINE_REMOTE_DEBUGGING"_s, QString::number(environmentPort));
    env.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, u"--remote-debugging-port=%1"_s.arg(flagsPort));
    program.process().setProcessEnvironment(env);
    // start() adds its own variables to what the process was given.
    startAndWaitForPage(program);

    QVERIFY(!somethingListensOn(commandLinePort));
    QVERIFY(!somethingListensOn(environmentPort));
    QVERIFY(!somethingListensOn(flagsPort));

    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForExit(10000));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
}

void TestExecutable::engineReportOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<bool>("reported");
    QTest::newRow("no rules") << QString() << QByteArray() << false;
    QTest::newRow("rules for something else")
            << u"QT_LOGGING_RULES"_s << QByteArray("qt.qpa.xcb.info=true") << false;
    // Qt 6.4 writes the report at the info level, later versions at the debug level.
    QTest::newRow("the user's rules ask for it")
            << u"QT_LOGGING_RULES"_s << QByteArray("qt.webenginecontext=true") << true;
    QTest::newRow("a pattern of the user's asks for it")
            << u"QT_LOGGING_RULES"_s << QByteArray("qt.webengine*=true") << true;
    QTest::newRow("the user's rules file asks for it")
            << u"QT_LOGGING_CONF"_s << QByteArray("[Rules]\nqt.webenginecontext=true\n") << true;
}

void TestExecutable::engineReportOnlyWhenAsked()
{
    QFETCH(QString, variable);
    QFETCH(QByteArray, rules);
    QFETCH(bool, reported);
    MarovineProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QT_LOGGING_RULES"_s);
    env.remove(u"QT_LOGGING_CONF"_s);
    QTemporaryDir dir;
    if (variable == u"QT_LOGGING_CONF"_s) {
        QFile file(dir.filePath(u"qtlogging.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rules);
        env.insert(variable, file.fileName());
    } else if (!variable.isEmpty()) {
        env.insert(variable, QString::fromLatin1(rules));
    }
    program.process().setProcessEnvironment(env);
    program.captureErrorOutput();
    // The engine reports as it starts, before the page loads.
    startAndWaitForPage(program);
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForExit(10000));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(program.errorOutput().contains("qt.webenginecontext:") == reported,
             program.errorOutput().left(2000).constData());
}

void TestExecutable::renderersSandboxedForAUser()
{
    MarovineProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    if (::geteuid() == 0) {
        // As root the program turns the sandbox off; it runs here as a user, who has it on.
        constexpr uid_t nobody = 65534;
        const QString files = QFileInfo(program.homePath()).path();
        const QString authority = env.value(u"XAUTHORITY"_s);
        if (!authority.isEmpty()) {
            const QString copy = files + u"/Xauthority"_s;
            QVERIFY(QFile::copy(authority, copy));
            env.insert(u"XAUTHORITY"_s, copy);
        }
        for (const QString &path : { files, runtime.path() })
            QVERIFY(runTool(u"chown"_s, { u"-R"_s, u"%1:%1"_s.arg(nobody), path }).ok());
        // Root's session bus would refuse another user.
        env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        program.process().setProgram(u"setpriv"_s);
        program.process().setArguments({ u"--reuid=%1"_s.arg(nobody), u"--regid=%1"_s.arg(nobody),
                                         u"--clear-groups"_s, u"--"_s, MarovineProcess::binary() });
    }
    program.process().setProcessEnvironment(env);
    const QString failed = program.startWithMainWindow(
            QByteArrayLiteral("<!doctype html><title>space</title>space"
                              "<script>fetch('/loaded');</script>"),
            startTimeout);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // Each renderer has user and process-id namespaces of its own, and its system calls are
    // filtered (seccomp mode 2), as Chromium's sandbox puts it.
    const qint64 browser = program.process().processId();
    QList<qint64> renderers;
    QTRY_VERIFY_WITH_TIMEOUT(!(renderers = renderersUnder(browser)).isEmpty(), startTimeout);
    for (const qint64 renderer : std::as_const(renderers)) {
        for (const char *kind : { "user", "pid" }) {
            const QByteArray own = namespaceOf(renderer, kind);
            QVERIFY(!own.isEmpty());
            QVERIFY2(own != namespaceOf(browser, kind),
                     qPrintable(u"renderer %1 shares the program's %2 namespace %3"_s.arg(renderer).arg(
                             QLatin1StringView(kind), QString::fromLatin1(own))));
        }
        QVERIFY2(procFile(renderer, "status").contains("\nSeccomp:\t2\n"),
                 procFile(renderer, "status").constData());
    }

    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForExit(10000));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
}

namespace {

// One colour over the whole page, so that any point of the view shows whether it was drawn.
const QByteArray colouredSpacePage = QByteArrayLiteral(R"page(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head>
<body style="background: rgb(200, 30, 60)">
<script>requestAnimationFrame(function () { fetch('/loaded'); });</script>
</body></html>)page");

} // namespace

void TestExecutable::drawsThePageWithTheCompositionChosen_data()
{
    // OpenGL drawn by the processor (as Xvfb's always is) gets Qt Quick's software renderer, a
    // graphics card keeps OpenGL; what the user names is left alone, and the page shows in each.
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::newRow("chosen for the renderer") << QString() << QString();
    QTest::newRow("software named by the user") << u"QT_QUICK_BACKEND"_s << u"software"_s;
    QTest::newRow("OpenGL named by the user") << u"QSG_RHI_BACKEND"_s << u"opengl"_s;
}

void TestExecutable::drawsThePageWithTheCompositionChosen()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    MarovineProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QT_QUICK_BACKEND"_s);
    env.remove(u"QSG_RHI_BACKEND"_s);
    if (!variable.isEmpty())
        env.insert(variable, value);
    env.insert(u"QT_LOGGING_RULES"_s, u"marovine.composition.info=true"_s);
    program.process().setProcessEnvironment(env);
    program.captureErrorOutput();
    const QString failed = program.startWithMainWindow(colouredSpacePage, startTimeout);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    const QList<QByteArray> lines = program.errorOutput().split('\n');
    QByteArray said;
    for (const QByteArray &line : lines) {
        if (line.startsWith("marovine.composition: "))
            said = line.mid(int(qstrlen("marovine.composition: ")));
    }
    if (!variable.isEmpty()) {
        QCOMPARE(said, QByteArray("as the environment says"));
    } else {
        const qsizetype quote = said.indexOf('"');
        QVERIFY2(quote > 0 && said.endsWith('"'), said.constData());
        const QByteArray renderer = said.mid(quote + 1, said.size() - quote - 2);
        QCOMPARE(said.left(quote),
                 isSoftwareGLRenderer(renderer) ? QByteArray("software, OpenGL renderer ")
                                                : QByteArray("OpenGL, renderer "));
    }

    // The middle of the display is the page's, whichever draws it.
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint middle = screen->geometry().center();
    QColor seen;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         seen = screen->grabWindow(0, middle.x(), middle.y(), 1, 1)
                                        .toImage()
                                        .pixelColor(0, 0);
                         return seen == QColor(200, 30, 60);
                     },
                     10000),
             qPrintable(seen.name()));

    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForExit(10000));
    QCOMPARE(program.exitCode(), 0);
}

namespace {

// A copy of the program beside a qt.conf that keeps Qt's own folders but for the two the engine
// looks for its helper process in; binaries empty means Qt's default for it (no helper there).
bool copyProgramWithHelperFolders(const QTemporaryDir &dir, const QString &libraryExecutables,
                                  const QString &binaries, QString *copy)
{
    *copy = dir.filePath(u"marovine-localtest"_s);
    if (!QFile::copy(QStringLiteral(MAROVINE_LOCALTEST_BINARY), *copy))
        return false;
    QFile qtConf(dir.filePath(u"qt.conf"_s));
    if (!qtConf.open(QIODevice::WriteOnly))
        return false;
    const auto path
            = [](QLibraryInfo::LibraryPath which) { return QLibraryInfo::path(which).toUtf8(); };
    QByteArray conf = "[Paths]\nPrefix=" + path(QLibraryInfo::PrefixPath) + "\nLibraries="
            + path(QLibraryInfo::LibrariesPath) + "\nPlugins=" + path(QLibraryInfo::PluginsPath)
            + "\nData=" + path(QLibraryInfo::DataPath)
            + "\nTranslations=" + path(QLibraryInfo::TranslationsPath)
            + "\nLibraryExecutables=" + libraryExecutables.toUtf8() + '\n';
    if (!binaries.isEmpty())
        conf += "Binaries=" + binaries.toUtf8() + '\n';
    return qtConf.write(conf) == conf.size();
}

} // namespace

void TestExecutable::missingEngineEndsWithMinusOne()
{
    // The engine is sent to an empty folder for its helper process: the browser panel cannot be
    // made.
    QTemporaryDir dir;
    QString copy;
    QVERIFY(copyProgramWithHelperFolders(dir, dir.filePath(u"empty"_s), QString(), &copy));

    MarovineProcess program;
    program.process().setProgram(copy);
    QVERIFY(program.start());
    answerTheEngineErrorBox(program);
}

namespace {

// An X server of its own that refuses every client without its cookie; stopped with the object.
class RefusingDisplay
{
public:
    RefusingDisplay()
    {
        m_authority = m_dir.filePath(u"authority"_s);
        QProcess xauth;
        xauth.start(u"xauth"_s, { u"-f"_s, m_authority, u"add"_s, u":0"_s, u"MIT-MAGIC-COOKIE-1"_s,
                                  QString::fromLatin1(QByteArray::number(
                                          QRandomGenerator::global()->generate64(), 16)
                                          .rightJustified(32, '7')) });
        if (!xauth.waitForFinished(10000) || xauth.exitCode() != 0)
            return;
        m_server.start(u"Xvfb"_s, { u"-displayfd"_s, u"1"_s, u"-auth"_s, m_authority,
                                    u"-nolisten"_s, u"tcp"_s });
        QByteArray number;
        const bool announced = QTest::qWaitFor(
                [&] {
                    number += m_server.readAllStandardOutput();
                    return number.contains('\n') || m_server.state() == QProcess::NotRunning;
                },
                20000);
        if (announced && number.contains('\n'))
            m_display = u':' + QString::fromLatin1(number.trimmed());
    }
    ~RefusingDisplay()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    QString display() const { return m_display; }

private:
    QTemporaryDir m_dir;
    QString m_authority;
    QProcess m_server;
    QString m_display;
};

// An X display number no server has: no socket of that number, nor a lock file.
QString unusedDisplay()
{
    for (int number = 4711;; ++number) {
        if (!QFileInfo::exists(u"/tmp/.X11-unix/X%1"_s.arg(number))
            && !QFileInfo::exists(u"/tmp/.X%1-lock"_s.arg(number)))
            return u':' + QString::number(number);
    }
}

} // namespace

void TestExecutable::noDisplayEndsWithMinusOneAndSaysSo_data()
{
    // What the environment names of the display, the desktop's language, and what the one line
    // must say: its start in that language, and what it names as missing.
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QStringList>("named");
    const QString english = u"Marovine cannot start: "_s;
    const QString chinese = u"Marovine 无法启动："_s;
    QTest::newRow("none at all") << QString() << QString() << u"C.UTF-8"_s << english
                                 << QStringList { u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s };
    QTest::newRow("none at all, Chinese desktop") << QString() << QString() << u"zh_CN.UTF-8"_s
                                                  << chinese
                                                  << QStringList { u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s };
    QTest::newRow("an X display no server has")
            << unusedDisplay() << QString() << u"en_GB.UTF-8"_s << english << QStringList();
    QTest::newRow("an X display that refuses")
            << u"refusing"_s << QString() << u"C.UTF-8"_s << english << QStringList();
    QTest::newRow("a Wayland socket that does not exist")
            << QString() << u"marovine-nowhere"_s << u"C.UTF-8"_s << english
            << QStringList { u"\"marovine-nowhere\""_s, u"Wayland"_s };
    QTest::newRow("neither, Chinese desktop")
            << unusedDisplay() << u"marovine-nowhere"_s << u"zh_TW.UTF-8"_s << chinese
            << QStringList { u"“marovine-nowhere”"_s, u"Wayland"_s };
}

void TestExecutable::noDisplayEndsWithMinusOneAndSaysSo()
{
    QFETCH(QString, x11);
    QFETCH(QString, wayland);
    QFETCH(QString, language);
    QFETCH(QString, opening);
    QFETCH(QStringList, named);
    RefusingDisplay refusing;
    if (x11 == u"refusing"_s) {
        QVERIFY2(!refusing.display().isEmpty(), "the refusing X server did not start");
        x11 = refusing.display();
    }
    if (!x11.isEmpty())
        named << x11;

    QTemporaryDir runtime;
    MarovineProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &variable :
         { u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"WAYLAND_SOCKET"_s, u"QT_QPA_PLATFORM"_s,
           u"XDG_SESSION_TYPE"_s, u"XAUTHORITY"_s, u"LC_ALL"_s, u"LC_MESSAGES"_s, u"LANGUAGE"_s })
        env.remove(variable);
    if (!x11.isEmpty())
        env.insert(u"DISPLAY"_s, x11);
    if (!wayland.isEmpty())
        env.insert(u"WAYLAND_DISPLAY"_s, wayland);
    // The refusing server's cookie is nowhere the program looks.
    env.insert(u"XAUTHORITY"_s, runtime.filePath(u"no-authority"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    env.insert(u"LANG"_s, language);
    program.process().setProcessEnvironment(env);
    program.captureErrorOutput();
    QVERIFY(program.start());
    QVERIFY2(program.waitForExit(20000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 255);
    // One line, in the desktop's language, naming what is missing; before it, from a server that
    // refuses, the reason it gave, which libxcb prints as every X client does.
    const QStringList lines = program.unexpectedErrorOutput(u"^Authorization required"_s);
    QVERIFY2(lines.size() == 1, qPrintable(lines.join(u"\n"_s)));
    QVERIFY2(lines.first().startsWith(opening), qPrintable(lines.first()));
    for (const QString &name : std::as_const(named))
        QVERIFY2(lines.first().contains(name), qPrintable(lines.first()));
    QVERIFY(program.openedUrls().isEmpty());
    QCOMPARE(program.server().requests(), QStringList());
}

void TestExecutable::addressSpaceTooSmallEndsWithMinusOne_data()
{
    // Under 1 GiB the graphics driver died as the application was made, under 3 GiB (Qt 6.4)
    // and 4 GiB (Qt 6.8) the engine itself.
    QTest::addColumn<qint64>("limit");
    QTest::newRow("1 GiB") << (qint64(1) << 30);
    QTest::newRow("3 GiB") << (qint64(3) << 30);
    QTest::newRow("4 GiB") << (qint64(4) << 30);
}

void TestExecutable::addressSpaceTooSmallEndsWithMinusOne()
{
    QFETCH(qint64, limit);
    MarovineProcess program;
    program.captureErrorOutput();
    // ulimit -v, as a shell sets it for the programs it starts.
    program.process().setChildProcessModifier([limit] {
        const rlimit addressSpace { rlim_t(limit), rlim_t(limit) };
        ::setrlimit(RLIMIT_AS, &addressSpace);
    });
    QVERIFY(program.start());
    answerTheEngineErrorBox(program);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(program.unexpectedErrorOutput(), QStringList());
}

void TestExecutable::helperInTheBinariesFolderIsFound()
{
    // Where the Qt installer puts the helper on Windows: only in Qt's binaries folder. The
    // engine finds it there, so the program must not give up before the engine is asked.
    const QString helper
            = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + u"/QtWebEngineProcess"_s;
    if (!QFileInfo::exists(helper))
        QSKIP("the engine's helper process is not in Qt's library executables folder here");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"bin"_s));
    QVERIFY(QFile::link(helper, dir.filePath(u"bin/QtWebEngineProcess"_s)));
    QString copy;
    QVERIFY(copyProgramWithHelperFolders(dir, dir.filePath(u"empty"_s), dir.filePath(u"bin"_s),
                                         &copy));

    MarovineProcess program;
    program.process().setProgram(copy);
    startAndWaitForPage(program);
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY2(program.waitForExit(10000), "Esc did not end the program");
    QCOMPARE(program.exitCode(), 0);
}

MAROVINE_TEST_MAIN(TestExecutable)
#include "tst_executable.moc"
