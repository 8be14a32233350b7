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
// window manager's own close ends the program the same way as Esc. When the monitors or the
// panels change, the frame and the browser panel are placed again as at start-up. Each row under the window
// manager MAROVINE_TEST_WINDOW_MANAGER names (openbox when unset).
class TestFramedMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void coversWhatTheDesktopAllows_data();
    void coversWhatTheDesktopAllows();
    void followsTheScreen_data();
    void followsTheScreen();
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

void TestFramedMainWindow::followsTheScreen_data()
{
    QTest::addColumn<FramedDisplay::Layout>("layout");
    QTest::addColumn<FramedDisplay::WindowManager>("windowManager");
    // What changes while the program runs: xrandr calls, then a dock of that height.
    QTest::addColumn<QList<QStringList>>("changes");
    QTest::addColumn<int>("dock");
    // The primary monitor after the change, in the screen's pixels.
    QTest::addColumn<QRect>("primary");
    const std::optional<FramedDisplay::WindowManager> windowManager
            = FramedDisplay::windowManagerToTest();
    if (!windowManager) {
        QTest::newRow("MAROVINE_TEST_WINDOW_MANAGER names no known window manager")
                << FramedDisplay::Layout() << FramedDisplay::WindowManager::Openbox
                << QList<QStringList>() << 0 << QRect();
        return;
    }
    const QString wm = FramedDisplay::name(*windowManager);
    // The primary monitor lower than its neighbour, off the origin; the screen's one output
    // shows on the primary monitor, and goes with it to another, as window managers that read
    // outputs, not monitors, need.
    const QList<FramedDisplay::Layout> layouts = FramedDisplay::layouts(*windowManager);
    const FramedDisplay::Layout one = layouts.constFirst();
    FramedDisplay::Layout two;
    for (const FramedDisplay::Layout &layout : layouts) {
        if (layout.monitors.size() == 2 && layout.primary.topLeft() != QPoint(0, 0))
            two = layout;
    }
    QVERIFY(!two.name.isEmpty());
    const FramedDisplay::Monitor left = two.monitors.at(0);
    const FramedDisplay::Monitor right = two.monitors.at(1);
    QVERIFY(right.primary && !left.primary);
    const QStringList removeBoth { u"--delmonitor"_s, left.name, u"--delmonitor"_s, right.name };
    // A new mode for the screen's one output, as a monitor's resolution is changed.
    const QRect smaller(0, 0, 800, 600);
    QTest::newRow(qPrintable(wm + u", primary monitor at a lower resolution"_s))
            << one << *windowManager
            << QList<QStringList> { { u"--newmode"_s, u"800x600"_s, u"40"_s, u"800"_s, u"840"_s,
                                      u"968"_s, u"1056"_s, u"600"_s, u"601"_s, u"605"_s,
                                      u"628"_s },
                                    { u"--addmode"_s, u"screen"_s, u"800x600"_s },
                                    { u"--output"_s, u"screen"_s, u"--mode"_s, u"800x600"_s } }
            << 0 << smaller;
    QTest::newRow(qPrintable(wm + u", primary monitor removed"_s))
            << two << *windowManager
            << QList<QStringList> { removeBoth,
                                    FramedDisplay::monitorArguments(
                                            { left.name, left.geometry, false, u"screen"_s }) }
            << 0 << left.geometry;
    // Under a name of its own: a monitor taken away and made again under its old name is one
    // whose change Qt 6.4 can miss, when it reads the monitors only once both calls are done
    // (seen with a new size).
    QTest::newRow(qPrintable(wm + u", another monitor made primary"_s))
            << two << *windowManager
            << QList<QStringList> { removeBoth,
                                    FramedDisplay::monitorArguments(
                                            { u"C"_s, left.geometry, true }),
                                    FramedDisplay::monitorArguments(
                                            { right.name, right.geometry, false }) }
            << 0 << left.geometry;
    QTest::newRow(qPrintable(wm + u", a panel that starts after the program"_s))
            << one << *windowManager << QList<QStringList>() << 32 << one.primary;
}

void TestFramedMainWindow::followsTheScreen()
{
    QFETCH(FramedDisplay::Layout, layout);
    QFETCH(FramedDisplay::WindowManager, windowManager);
    QFETCH(QList<QStringList>, changes);
    QFETCH(int, dock);
    QFETCH(QRect, primary);
    QVERIFY2(!layout.name.isEmpty(), "MAROVINE_TEST_WINDOW_MANAGER names no known window manager");
    if (!FramedDisplay::available(windowManager))
        QSKIP("needs Xvfb, xrandr and the window manager (scripts/install-deps.sh installs them)");
    FramedDisplay framed;
    QVERIFY2(!framed.start(layout, windowManager).isEmpty(),
             qPrintable(u"no framed display: "_s + framed.error()));
    framed.useForChildren();

    // The page tells the size it is given, which is the panel's.
    MarovineProcess program;
    const QString failed = program.startOnPage(
            "<!doctype html><title>space</title><p>space</p>" + MarovineProcess::sizeReportScript()
            + "<script>addEventListener('load', function () { fetch('/loaded'); });</script>");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString window = program.waitForMainWindow();
    QVERIFY2(!window.isEmpty(),
             qPrintable(u"the main window did not appear: "_s + program.describe()));

    // Over the area the window manager leaves, in the normal state; where the window manager
    // maximizes it itself, that is the window manager's to keep.
    QRect expected;
    QRect outer;
    QRect client;
    const auto maximized = [&] {
        return FramedDisplay::windowStates(window).contains(u"_NET_WM_STATE_MAXIMIZED_VERT"_s);
    };
    const auto placed = [&](const QRect &monitor) {
        expected = framed.availableArea(monitor);
        outer = FramedDisplay::outerFrame(window, &client);
        return maximized() ? expected.contains(client) : outer == expected;
    };
    const auto describe = [&] {
        return u"outer %1,%2 %3x%4, client %5,%6 %7x%8, expected %9,%10 %11x%12, state %13, "
               u"panel %14"_s.arg(outer.x())
                .arg(outer.y())
                .arg(outer.width())
                .arg(outer.height())
                .arg(client.x())
                .arg(client.y())
                .arg(client.width())
                .arg(client.height())
                .arg(expected.x())
                .arg(expected.y())
                .arg(expected.width())
                .arg(expected.height())
                .arg(FramedDisplay::windowStates(window).join(u' '), program.reportedSize());
    };
    QVERIFY2(QTest::qWaitFor([&] { return placed(layout.primary); }, 15000),
             qPrintable(describe()));

    // The user's move is left alone, until the screen changes.
    // Where the window manager lets it go: some keep a window inside the screen or its work
    // area, and kwin keeps this one where it is.
    if (!maximized()) {
        const QPoint moved = expected.topLeft() + QPoint(40, 30);
        QVERIFY(program.xdotool({ u"windowmove"_s, window, QString::number(moved.x()),
                                  QString::number(moved.y()) }));
        const auto away = [&] {
            outer = FramedDisplay::outerFrame(window, &client);
            return !outer.isNull() && outer.topLeft() != expected.topLeft();
        };
        if (QTest::qWaitFor(away, 3000)) {
            QTest::qWait(500);
            QVERIFY2(away(), qPrintable(u"the move was undone: "_s + describe()));
        }
    }

    for (const QStringList &change : std::as_const(changes))
        QVERIFY2(framed.xrandr(change), qPrintable(change.join(u' ')));
    if (dock > 0) {
        QVERIFY(framed.addDock(dock));
        // The window manager takes the dock off its work area once it has seen it.
        QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return framed.availableArea(primary).bottom()
                                     < layout.screen.height() - dock;
                         },
                         10000),
                 "the window manager does not keep the late dock clear");
    }
    // The panel has its size from the display, by the rule of the start.
    const QSize panel = primary.size() - QSize(5, 5);
    const QString wanted = u"%1x%2"_s.arg(panel.width()).arg(panel.height());
    QVERIFY2(QTest::qWaitFor([&] { return program.reportedSize() == wanted; }, 10000),
             qPrintable(u"panel "_s + program.reportedSize() + u", wanted "_s + wanted));
    if (!primary.intersects(layout.primary)
        && (windowManager == FramedDisplay::WindowManager::Xfwm4
            || windowManager == FramedDisplay::WindowManager::IceWM))
        QSKIP("xfwm4 and IceWM keep the monitors they knew before an xrandr --setmonitor: a "
              "window asked onto another monitor lands elsewhere, one moved by xdotool too");
    QVERIFY2(QTest::qWaitFor([&] { return placed(primary); }, 15000),
             qPrintable(u"after the change: "_s + describe()));
}

MAROVINE_TEST_MAIN(TestFramedMainWindow)
#include "tst_framedmainwindow.moc"
