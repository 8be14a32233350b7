#include "help/usagewindow.h"
#include "localserver.h"
#include "marovineprocess.h"
#include "testmain.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A display of its own with a window manager that frames windows, so that the outer frame is
// larger than the client area. The test display has no window manager, and one started there
// could outlive a crashed test and change every test after it.
class FramedDisplay
{
public:
    ~FramedDisplay()
    {
        for (QProcess *process : { &m_windowManager, &m_server }) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    static bool available()
    {
        return !QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty()
                && !QStandardPaths::findExecutable(u"openbox"_s).isEmpty();
    }

    // ":N", or empty when the server or the window manager did not come up.
    QString start()
    {
        // -displayfd 1: the server picks a free display and writes its number on stdout.
        m_server.start(u"Xvfb"_s,
                       { u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s,
                         u"-nolisten"_s, u"tcp"_s });
        if (!m_server.waitForStarted(10000))
            return {};
        QString number;
        const bool announced = QTest::qWaitFor(
                [&] {
                    number += QString::fromLatin1(m_server.readAllStandardOutput());
                    return number.contains(u'\n');
                },
                20000);
        if (!announced)
            return {};
        const QString display = u':' + number.trimmed();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, display);
        env.remove(u"XAUTHORITY"_s);
        m_windowManager.setProcessEnvironment(env);
        m_windowManager.setStandardOutputFile(QProcess::nullDevice());
        m_windowManager.setStandardErrorFile(QProcess::nullDevice());
        m_windowManager.start(u"openbox"_s, { u"--sm-disable"_s });
        if (!m_windowManager.waitForStarted(10000))
            return {};
        // Ready once it has announced itself on the root window.
        const bool managing = QTest::qWaitFor(
                [&] {
                    QProcess xprop;
                    xprop.setProcessEnvironment(env);
                    xprop.start(
                            u"xprop"_s,
                            { u"-display"_s, display, u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s });
                    xprop.waitForFinished(5000);
                    return xprop.readAllStandardOutput().contains("window id");
                },
                20000);
        return managing ? display : QString();
    }

private:
    QProcess m_server;
    QProcess m_windowManager;
};

QString output(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestFramedUsageWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }
    void cleanup() { qputenv("DISPLAY", m_testDisplay); }

    void framedByAWindowManager();

private:
    QByteArray m_testDisplay = qgetenv("DISPLAY");
};

void TestFramedUsageWindow::framedByAWindowManager()
{
    if (!FramedDisplay::available())
        QSKIP("needs Xvfb and openbox");
    FramedDisplay framed;
    const QString display = framed.start();
    QVERIFY2(!display.isEmpty(), "no framed display");

    LocalServer server(MarovineProcess::spacePort());
    QVERIFY(server.isListening());
    server.addPage(MarovineProcess::spaceHomeUrl().path(),
                   QByteArrayLiteral("<!doctype html><title>space</title><p>space</p>"));
    // The program, xdotool and xprop all go to the framed display; this process stays where
    // it is connected.
    qputenv("DISPLAY", display.toLatin1());
    qunsetenv("XAUTHORITY");
    MarovineProcess program;
    QVERIFY(program.start());
    const QString main = program.waitForMainWindow();
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    QVERIFY(program.xdotool({ u"windowactivate"_s, u"--sync"_s, main }));
    QVERIFY(program.xdotool(
            { u"key"_s, u"--delay"_s, u"100"_s, u"alt"_s, u"Left"_s, u"Down"_s, u"Return"_s }));

    QString usage;
    const auto findUsage = [&] {
        const QStringList ids
                = output(u"xdotool"_s,
                         { u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                           QString::number(program.process().processId()), u"--name"_s, u"."_s })
                          .split(u'\n', Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            if (id != main)
                usage = id;
        }
        return !usage.isEmpty();
    };
    QVERIFY2(QTest::qWaitFor(findUsage, 20000), "no usage window");

    // Client rectangle plus the frame the window manager put round it. The frame is known to
    // the window only after it has been framed, so wait for the one correction.
    const QPoint centred = UsageWindow::centredPosition(QRect(0, 0, 1024, 768));
    const QRect designed(centred, UsageWindow::outerSize());
    QRect outer;
    QRect client;
    const auto measure = [&] {
        const QString info = output(u"xwininfo"_s, { u"-id"_s, usage });
        const auto value = [&](const QString &label) {
            const QRegularExpressionMatch match
                    = QRegularExpression(label + u":\\s*(-?\\d+)"_s).match(info);
            return match.captured(1).toInt();
        };
        client = QRect(value(u"Absolute upper-left X"_s), value(u"Absolute upper-left Y"_s),
                       value(u"Width"_s), value(u"Height"_s));
        const QString extents = output(u"xprop"_s, { u"-id"_s, usage, u"_NET_FRAME_EXTENTS"_s });
        const QStringList parts = extents.section(u'=', 1).split(u',');
        if (parts.size() != 4)
            return false;
        const QMargins frame(parts[0].trimmed().toInt(), parts[2].trimmed().toInt(),
                             parts[1].trimmed().toInt(), parts[3].trimmed().toInt());
        outer = client.marginsAdded(frame);
        return outer == designed;
    };
    QVERIFY2(QTest::qWaitFor(measure, 10000),
             qPrintable(u"outer %1,%2 %3x%4, client %5x%6"_s.arg(outer.x())
                                .arg(outer.y())
                                .arg(outer.width())
                                .arg(outer.height())
                                .arg(client.width())
                                .arg(client.height())));
    // The frame came off the client area, not on top of the designed size.
    QVERIFY(client.width() < 426 && client.height() < 211);

    // The window manager's close (Alt+F4 here) closes the usage window and nothing else.
    QVERIFY(program.xdotool({ u"key"_s, u"alt+F4"_s }));
    const auto onlyMainLeft = [&] {
        const QStringList ids
                = output(u"xdotool"_s,
                         { u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                           QString::number(program.process().processId()), u"--name"_s, u"."_s })
                          .split(u'\n', Qt::SkipEmptyParts);
        return ids == QStringList { main };
    };
    QVERIFY2(QTest::qWaitFor(onlyMainLeft, 20000), "the usage window did not close");
    QCOMPARE(program.process().state(), QProcess::Running);
    QVERIFY(program.openedUrls().isEmpty());
}

MAROVINE_TEST_MAIN(TestFramedUsageWindow)
#include "tst_framedusagewindow.moc"
