// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frameddisplay.h"
#include "marovineprocess.h"
#include "testmain.h"

#include <QProcessEnvironment>
#include <QTest>

// The real program under a window manager that frames its windows: the outer frame, not the
// client area, covers the primary monitor wherever it is and at any scale, less what the desktop
// keeps for its panels; maximize and restore bring it back, an edge drag is put back, and the
// window manager's own close ends the program the same way as Esc. Each row under the window
// manager MAROVINE_TEST_WINDOW_MANAGER names (openbox when unset).
class TestFramedMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void coversWhatTheDesktopAllows_data();
    void coversWhatTheDesktopAllows();
};

void TestFramedMainWindow::coversWhatTheDesktopAllows_data()
{
    FramedDisplay::addLayoutRows();
}

void TestFramedMainWindow::coversWhatTheDesktopAllows()
{
    QFETCH(FramedDisplay::Layout, layout);
    QFETCH(FramedDisplay::WindowManager, windowManager);
    QVERIFY2(!layout.name.isEmpty(), "MAROVINE_TEST_WINDOW_MANAGER names no known window manager");
    const int slack = layout.slack;
    if (!FramedDisplay::available(windowManager))
        QSKIP("needs Xvfb, xrandr and the window manager (scripts/install-deps.sh installs them)");
    FramedDisplay framed;
    QVERIFY2(!framed.start(layout, windowManager).isEmpty(),
             qPrintable(u"no framed display: "_s + framed.error()));
    // The whole primary monitor, less what the window manager keeps for panels: the dock, and
    // IceWM's own taskbar.
    const QRect expected = framed.availableArea(layout.primary);
    if (layout.dock > 0)
        QVERIFY2(expected.bottom() < layout.screen.height() - layout.dock,
                 "the window manager does not keep the dock clear");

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
        return near(outer.left(), expected.left()) && near(outer.top(), expected.top())
                && near(outer.right(), expected.right())
                && near(outer.bottom(), expected.bottom());
    };
    const auto describe = [&] {
        return u"outer %1,%2 %3x%4, client %5x%6, expected %7,%8 %9x%10, state %11"_s
                .arg(outer.x())
                .arg(outer.y())
                .arg(outer.width())
                .arg(outer.height())
                .arg(client.width())
                .arg(client.height())
                .arg(expected.x())
                .arg(expected.y())
                .arg(expected.width())
                .arg(expected.height())
                .arg(FramedDisplay::windowStates(window).join(u' '));
    };
    QVERIFY2(QTest::qWaitFor(covers, 15000), qPrintable(describe()));
    // The frame came off the client area (some window managers draw only a title bar).
    QVERIFY2(client != outer && expected.contains(client), qPrintable(describe()));

    // Maximize and restore, as from the title bar. mutter, kwin and xfwm4 maximize a window of
    // the work area's size themselves when they map it; restore must not leave it as they had it
    // before. Where a maximized frame goes is the window manager's business (IceWM's borders go
    // past the screen's edges).
    const auto maximized = [&] {
        return FramedDisplay::windowStates(window).contains(u"_NET_WM_STATE_MAXIMIZED_VERT"_s);
    };
    QVERIFY(FramedDisplay::changeWindowStates(window, true));
    QVERIFY2(QTest::qWaitFor(maximized, 10000), qPrintable(describe()));
    QVERIFY(FramedDisplay::changeWindowStates(window, false));
    QVERIFY2(QTest::qWaitFor([&] { return !maximized() && covers(); }, 10000),
             qPrintable(u"after restore: "_s + describe()));

    // What the window manager does for an edge drag: the window gets another size, then its own
    // back.
    QVERIFY(program.xdotool({ u"windowsize"_s, window, u"600"_s, u"400"_s }));
    QVERIFY2(QTest::qWaitFor(covers, 10000), qPrintable(u"after a resize: "_s + describe()));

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
    // kwin 6 (Debian 13) leaves its shortcuts to kglobalacceld, a daemon of the Plasma
    // session: there the close is asked of kwin as the close box does (_NET_CLOSE_WINDOW).
    if (windowManager == FramedDisplay::WindowManager::KWin)
        QVERIFY(FramedDisplay::closeWindow(window));
    else
        QVERIFY(program.xdotool({ u"key"_s, u"alt+F4"_s }));
    QVERIFY2(program.waitForExit(20000), "the window manager's close did not end the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
}

MAROVINE_TEST_MAIN(TestFramedMainWindow)
#include "tst_framedmainwindow.moc"
