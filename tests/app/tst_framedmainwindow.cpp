// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frameddisplay.h"
#include "marovineprocess.h"
#include "testmain.h"

#include <QProcessEnvironment>
#include <QTest>

Q_DECLARE_METATYPE(FramedDisplay::Layout)

// The real program under a window manager that frames its windows: the outer frame, not the
// client area, covers the primary monitor wherever it is and at any scale, an edge drag is put
// back, and the window manager's own close ends the program the same way as Esc.
class TestFramedMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void coversThePrimaryMonitorWithItsFrame_data();
    void coversThePrimaryMonitorWithItsFrame();
};

void TestFramedMainWindow::coversThePrimaryMonitorWithItsFrame_data()
{
    FramedDisplay::addLayoutRows();
}

void TestFramedMainWindow::coversThePrimaryMonitorWithItsFrame()
{
    QFETCH(FramedDisplay::Layout, layout);
    const QRect primary = layout.primary;
    const int slack = layout.slack;
    if (!FramedDisplay::available())
        QSKIP("needs Xvfb, xrandr and openbox (scripts/install-deps.sh installs them)");
    FramedDisplay framed;
    QVERIFY2(!framed.start(layout).isEmpty(),
             qPrintable(u"no framed display: "_s + framed.error()));

    framed.useForChildren();
    MarovineProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!layout.scaleFactor.isEmpty())
        env.insert(u"QT_SCALE_FACTOR"_s, layout.scaleFactor);
    program.process().setProcessEnvironment(env);
    QVERIFY(program.start());
    const QString window = program.waitForMainWindow();
    QVERIFY2(!window.isEmpty(),
             qPrintable(u"the main window did not appear: "_s + program.describe()));

    QRect outer;
    QRect client;
    const auto near = [slack](int a, int b) { return qAbs(a - b) <= slack; };
    const auto covers = [&] {
        outer = FramedDisplay::outerFrame(window, &client);
        return near(outer.left(), primary.left()) && near(outer.top(), primary.top())
                && near(outer.right(), primary.right()) && near(outer.bottom(), primary.bottom());
    };
    const auto describe = [&] {
        return u"outer %1,%2 %3x%4, client %5x%6"_s.arg(outer.x())
                .arg(outer.y())
                .arg(outer.width())
                .arg(outer.height())
                .arg(client.width())
                .arg(client.height());
    };
    QVERIFY2(QTest::qWaitFor(covers, 10000), qPrintable(describe()));
    QVERIFY(client.width() < primary.width() && client.height() < primary.height());

    // What the window manager does for an edge drag: the window gets another size, then its own
    // back.
    QVERIFY(program.xdotool({ u"windowsize"_s, window, u"600"_s, u"400"_s }));
    QVERIFY2(QTest::qWaitFor(covers, 10000), qPrintable(describe()));

    // Alt+F4 is the window manager's, for the window it has made active.
    QVERIFY(program.xdotool({ u"windowactivate"_s, u"--sync"_s, window }));
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return FramedDisplay::output(u"xdotool"_s, { u"getactivewindow"_s })
                                        .trimmed()
                                 == window;
                     },
                     10000),
             "the window manager did not make the main window active");
    QVERIFY(program.xdotool({ u"key"_s, u"alt+F4"_s }));
    QVERIFY2(program.waitForExit(20000), "Alt+F4 did not end the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
}

MAROVINE_TEST_MAIN(TestFramedMainWindow)
#include "tst_framedmainwindow.moc"
