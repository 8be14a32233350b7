// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "localserver.h"
#include "marovineprocess.h"
#include "testconfig.h"
#include "testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int startTimeout = 60000;

// Loops for ever once it has told the server it is loaded: the program must end all the same.
const QByteArray loopingSpacePage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body>
<script>fetch('/loaded').then(function () { for (;;) {} });</script>
</body></html>)");

QStringList filesUnder(const QString &path)
{
    QStringList files;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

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

} // namespace

class TestExecutable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void escapeEndsALoopingPageWithZero_data();
    void escapeEndsALoopingPageWithZero();
    void takesNoOptions();
    void missingEngineEndsWithMinusOne();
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
    // graphics driver's shader cache kept out of the home folder, the engine's accessibility on,
    // the engine's own switches from outside ignored); the default browser must still start with
    // the user's own.
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("userValue");
    QTest::newRow("shader cache switch not set") << u"MESA_SHADER_CACHE_DISABLE"_s << QString();
    QTest::newRow("shader cache switch set by the user")
            << u"MESA_SHADER_CACHE_DISABLE"_s << u"false"_s;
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
    // No profile, cache, cookies, settings or shader cache in the user's home.
    QCOMPARE(filesUnder(program.homePath()), QStringList());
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
    // The toolkit's error box, captioned with the program's name alone.
    const QString box = program.waitForWindow(u"^Marovine$"_s, startTimeout);
    QVERIFY2(!box.isEmpty(), "no error box");
    QVERIFY(program.xdotool({ u"windowfocus"_s, u"--sync"_s, box }));
    QVERIFY(program.xdotool({ u"key"_s, u"Return"_s }));
    QVERIFY2(program.waitForExit(10000), "the program did not end after the box");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 255);
    QVERIFY(program.openedUrls().isEmpty());
    // No main window, so no page was asked for.
    QCOMPARE(program.server().requests(), QStringList());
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
