#include "localserver.h"
#include "marovineprocess.h"
#include "testmain.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTcpSocket>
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
    void initTestCase();
    void init() { failOnAnyWarning(); }

    void escapeEndsALoopingPageWithZero();
    void takesNoOptions();

private:
    void startAndWaitForPage(MarovineProcess &program);

    LocalServer m_server { MarovineProcess::spacePort() };
};

void TestExecutable::initTestCase()
{
    QVERIFY2(m_server.isListening(), "the test build's page port is taken");
    QCOMPARE(MarovineProcess::spaceHomeUrl().port(), int(m_server.port()));
    m_server.addPage(MarovineProcess::spaceHomeUrl().path(), loopingSpacePage);
    m_server.addPage(u"/loaded"_s, QByteArrayLiteral("yes"), QByteArrayLiteral("text/plain"));
}

void TestExecutable::startAndWaitForPage(MarovineProcess &program)
{
    QSignalSpy requests(&m_server, &LocalServer::requested);
    QVERIFY(program.start());
    QTRY_VERIFY_WITH_TIMEOUT(requests.contains(QVariantList { u"/loaded"_s }), startTimeout);
    QVERIFY(!program.waitForMainWindow(startTimeout).isEmpty());
}

void TestExecutable::escapeEndsALoopingPageWithZero()
{
    MarovineProcess program;
    startAndWaitForPage(program);
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));

    QVERIFY2(program.waitForExit(10000), "Esc did not end the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
    // No profile, cache, cookies, settings or shader cache in the user's home.
    QCOMPARE(filesUnder(program.homePath()), QStringList());
}

void TestExecutable::takesNoOptions()
{
    // Neither the command line nor the engine's environment switches reach the engine.
    constexpr quint16 commandLinePort = 47631;
    constexpr quint16 environmentPort = 47632;
    constexpr quint16 flagsPort = 47633;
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

MAROVINE_TEST_MAIN(TestExecutable)
#include "tst_executable.moc"
