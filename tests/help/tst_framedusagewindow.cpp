// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frameddisplay.h"
#include "help/usagewindow.h"
#include "marovineprocess.h"
#include "testmain.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QtMath>
#include <QTest>

using namespace Qt::StringLiterals;

// The usage window under a window manager that frames it: its outer frame, not its client area,
// is the designed size, centred on the primary monitor wherever that is and at any scale.
class TestFramedUsageWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void framedByAWindowManager_data();
    void framedByAWindowManager();
};

void TestFramedUsageWindow::framedByAWindowManager_data()
{
    FramedDisplay::addLayoutRows();
}

void TestFramedUsageWindow::framedByAWindowManager()
{
    QFETCH(FramedDisplay::Layout, layout);
    if (!FramedDisplay::available())
        QSKIP("needs Xvfb, xrandr and openbox");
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
    const QString main = program.waitForMainWindow();
    QVERIFY2(!main.isEmpty(),
             qPrintable(u"the main window did not appear: "_s + program.describe()));
    QVERIFY(program.xdotool({ u"windowactivate"_s, u"--sync"_s, main }));
    QVERIFY2(program.openAboutMenuByKeyboard(), "关于软件 did not open");
    QVERIFY(program.pressKeys({ u"Return"_s }));
    // 使用方法, captioned like the main window.
    const QString usage = program.waitForOtherWindow(u"^Marovine \\| "_s).id;
    QVERIFY2(!usage.isEmpty(), "no usage window");

    // Client rectangle plus the frame the window manager put round it. The frame is known to
    // the window only after it has been framed, so wait for the one correction.
    // Designed in the program's pixels, measured in the screen's: at a scale factor each of the
    // program's pixels is that many of the screen's, from the monitor's corner.
    const qreal scale = layout.scaleFactor.isEmpty() ? 1.0 : layout.scaleFactor.toDouble();
    const QRect primary = layout.primary;
    const QRect inProgramPixels(primary.topLeft(), (QSizeF(primary.size()) / scale).toSize());
    const QPoint centred = UsageWindow::centredPosition(inProgramPixels);
    const QRect designed(primary.topLeft() + (QPointF(centred - primary.topLeft()) * scale).toPoint(),
                         (QSizeF(UsageWindow::outerSize()) * scale).toSize());
    // Qt knows the frame only in its own pixels, so at a scale the outer size may be a pixel or
    // so off; never the place.
    const int slack = scale == 1.0 ? 0 : qCeil(scale);
    QRect outer;
    QRect client;
    const auto near = [slack](int a, int b) { return qAbs(a - b) <= slack; };
    const auto measure = [&] {
        outer = FramedDisplay::outerFrame(usage, &client);
        return near(outer.left(), designed.left()) && near(outer.top(), designed.top())
                && near(outer.right(), designed.right())
                && near(outer.bottom(), designed.bottom());
    };
    QVERIFY2(QTest::qWaitFor(measure, 10000),
             qPrintable(u"outer %1,%2 %3x%4, client %5x%6"_s.arg(outer.x())
                                .arg(outer.y())
                                .arg(outer.width())
                                .arg(outer.height())
                                .arg(client.width())
                                .arg(client.height())));
    // The frame came off the client area, not on top of the designed size.
    QVERIFY(client.width() < designed.width() && client.height() < designed.height());

    // The window manager's close (Alt+F4 here) closes the usage window and nothing else.
    QVERIFY(program.xdotool({ u"key"_s, u"alt+F4"_s }));
    QVERIFY2(program.waitForOnlyMainWindow(), "the usage window did not close");
    QCOMPARE(program.process().state(), QProcess::Running);
    QVERIFY(program.openedUrls().isEmpty());
}

MAROVINE_TEST_MAIN(TestFramedUsageWindow)
#include "tst_framedusagewindow.moc"
