// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frameddisplay.h"
#include "help/usagewindow.h"
#include "localserver.h"
#include "marovineprocess.h"
#include "testmain.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFramedUsageWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void framedByAWindowManager();
};

void TestFramedUsageWindow::framedByAWindowManager()
{
    if (!FramedDisplay::available())
        QSKIP("needs Xvfb and openbox");
    FramedDisplay framed;
    QVERIFY2(!framed.start().isEmpty(), "no framed display");

    LocalServer server(MarovineProcess::spacePort());
    QVERIFY(server.isListening());
    MarovineProcess::servePlainSpacePage(server);
    framed.useForChildren();
    MarovineProcess program;
    QVERIFY(program.start());
    const QString main = program.waitForMainWindow();
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    QVERIFY(program.xdotool({ u"windowactivate"_s, u"--sync"_s, main }));
    QVERIFY(program.xdotool(
            { u"key"_s, u"--delay"_s, u"100"_s, u"alt"_s, u"Left"_s, u"Down"_s, u"Return"_s }));

    QString usage;
    const auto findUsage = [&] {
        const QStringList ids = program.visibleWindows();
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
        outer = FramedDisplay::outerFrame(usage, &client);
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
        const QStringList ids = program.visibleWindows();
        return ids == QStringList { main };
    };
    QVERIFY2(QTest::qWaitFor(onlyMainLeft, 20000), "the usage window did not close");
    QCOMPARE(program.process().state(), QProcess::Running);
    QVERIFY(program.openedUrls().isEmpty());
}

MAROVINE_TEST_MAIN(TestFramedUsageWindow)
#include "tst_framedusagewindow.moc"
