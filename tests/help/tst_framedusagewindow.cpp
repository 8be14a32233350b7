// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frameddisplay.h"
#include "help/aboutmenu.h"
#include "help/usagewindow.h"
#include "marovineprocess.h"
#include "testmain.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtMath>

#include <optional>
#include <QTest>

using namespace Qt::StringLiterals;

// The usage window and the notice box under a window manager that frames them: the usage
// window's outer frame, not its client area, is the designed size, centred on the primary monitor
// wherever that is and at any scale, and has no taskbar button; the notice box is centred on the
// same monitor wherever the pointer is; an iconify of either, or of the main window under it,
// is undone at once. Each row under the window manager
// MAROVINE_TEST_WINDOW_MANAGER names (openbox when unset).
class TestFramedUsageWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void framedByAWindowManager_data();
    void framedByAWindowManager();
    void noticeOnThePrimaryMonitor_data();
    void noticeOnThePrimaryMonitor();
    void iconifyIsUndone_data();
    void iconifyIsUndone();

private:
    // Starts the program on the layout's display with the main window active; its id.
    QString startProgram(FramedDisplay &framed, MarovineProcess &program,
                         std::optional<QPoint> pointer = std::nullopt);
    static bool openAboutMenu(MarovineProcess &program);
    // Opens the usage window or the notice box from the about menu; its id.
    static QString openBox(MarovineProcess &program, bool usage);
};

namespace {

// Whether the window is on the screen: mapped, with its frame, and not iconic.
bool viewable(const QString &window)
{
    return FramedDisplay::output(u"xwininfo"_s, { u"-id"_s, window })
                   .contains(u"Map State: IsViewable"_s)
            && !FramedDisplay::windowStates(window).contains(u"_NET_WM_STATE_HIDDEN"_s);
}

} // namespace

// pointer, when given, is where the pointer waits before the program starts: moved later, its
// events can come between the keys of a test and undo them (Alt alone, for the menu bar).
QString TestFramedUsageWindow::startProgram(FramedDisplay &framed, MarovineProcess &program,
                                            std::optional<QPoint> pointer)
{
    QFETCH(FramedDisplay::Layout, layout);
    QFETCH(FramedDisplay::WindowManager, windowManager);
    if (layout.name.isEmpty()) {
        QTest::qFail("MAROVINE_TEST_WINDOW_MANAGER names no known window manager", __FILE__,
                     __LINE__);
        return {};
    }
    if (!FramedDisplay::available(windowManager)) {
        QTest::qSkip("needs Xvfb, xrandr and the window manager", __FILE__, __LINE__);
        return {};
    }
    if (framed.start(layout, windowManager).isEmpty()) {
        QTest::qFail(qPrintable(u"no framed display: "_s + framed.error()), __FILE__, __LINE__);
        return {};
    }
    framed.useForChildren();
    if (pointer
        && !MarovineProcess::xdotool({ u"mousemove"_s, QString::number(pointer->x()),
                                       QString::number(pointer->y()) })) {
        QTest::qFail("the pointer did not move", __FILE__, __LINE__);
        return {};
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!layout.scaleFactor.isEmpty())
        env.insert(u"QT_SCALE_FACTOR"_s, layout.scaleFactor);
    program.process().setProcessEnvironment(env);
    // Keys only once the page has loaded: the engine gives its view the keyboard focus then,
    // which would cut an Alt in two.
    const QString failed = program.startOnPage(
            "<!doctype html><title>space</title><p>space</p>"
            "<script>window.addEventListener('load', function () { fetch('/loaded'); });</script>");
    if (!failed.isEmpty()) {
        QTest::qFail(qPrintable(failed), __FILE__, __LINE__);
        return {};
    }
    const QString main = program.waitForMainWindow();
    if (main.isEmpty() || !program.xdotool({ u"windowactivate"_s, u"--sync"_s, main })) {
        QTest::qFail(qPrintable(u"the main window did not appear: "_s + program.describe()),
                     __FILE__, __LINE__);
        return {};
    }
    // Keys go to the window the window manager has made active, once it has.
    const bool active = QTest::qWaitFor(
            [&] {
                return FramedDisplay::output(u"xdotool"_s, { u"getactivewindow"_s }).trimmed()
                        == main;
            },
            10000);
    if (!active) {
        QTest::qFail("the window manager did not make the main window active", __FILE__,
                     __LINE__);
        return {};
    }
    return main;
}

bool TestFramedUsageWindow::openAboutMenu(MarovineProcess &program)
{
    if (program.openAboutMenuByKeyboard())
        return true;
    // Under a loaded machine the window manager may hand the keyboard over to the main window a
    // moment after it says it is active, and the first Alt then goes astray: once more, from
    // a menu bar left alone.
    return program.pressKeys({ u"Escape"_s, u"Escape"_s }) && program.openAboutMenuByKeyboard();
}

QString TestFramedUsageWindow::openBox(MarovineProcess &program, bool usage)
{
    if (!openAboutMenu(program))
        return {};
    // 使用方法 is the first entry, 报毒声明 the second.
    if (!program.pressKeys(usage ? QStringList { u"Return"_s }
                                 : QStringList { u"Down"_s, u"Return"_s }))
        return {};
    return program
            .waitForOtherWindow(usage ? u"^Marovine \\| "_s
                                      : QRegularExpression::escape(antivirusNoticeTitle()))
            .id;
}

void TestFramedUsageWindow::framedByAWindowManager_data()
{
    FramedDisplay::addLayoutRows();
}

void TestFramedUsageWindow::framedByAWindowManager()
{
    QFETCH(FramedDisplay::Layout, layout);
    FramedDisplay framed;
    MarovineProcess program;
    const QString main = startProgram(framed, program);
    if (main.isEmpty())
        return;
    // 使用方法, captioned like the main window.
    const QString usage = openBox(program, true);
    QVERIFY2(!usage.isEmpty(), qPrintable(u"no usage window: "_s + program.describe()));

    // Client rectangle plus the frame the window manager put round it. The frame is known to
    // the window only after it has been framed, so wait for the one correction.
    // Designed in the program's pixels, measured in the screen's: at a scale factor each of the
    // program's pixels is that many of the screen's, from the monitor's corner. Centred on the
    // whole monitor, not its work area.
    const qreal scale = layout.scaleFactor.isEmpty() ? 1.0 : layout.scaleFactor.toDouble();
    const QRect primary = layout.primary;
    const QRect inProgramPixels(primary.topLeft(), (QSizeF(primary.size()) / scale).toSize());
    const QPoint centred = UsageWindow::centredPosition(inProgramPixels);
    const QRect designed(primary.topLeft() + (QPointF(centred - primary.topLeft()) * scale).toPoint(),
                         (QSizeF(UsageWindow::outerSize()) * scale).toSize());
    // Placed in the screen's own pixels: exact at a whole scale, a pixel off at a fractional
    // one, where the designed size is not a whole number of them.
    const int slack = scale == qFloor(scale) ? 0 : 1;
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
    QVERIFY(client != outer && designed.contains(client));

    // No taskbar button: taskbars leave out what asks to be left out, and a window transient
    // for another that they show.
    QVERIFY2(FramedDisplay::windowStates(usage).contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s),
             qPrintable(FramedDisplay::windowStates(usage).join(u' ')));
    const QString transientFor
            = FramedDisplay::output(u"xprop"_s, { u"-id"_s, usage, u"WM_TRANSIENT_FOR"_s });
    const QRegularExpressionMatch parent
            = QRegularExpression(u"window id # (0x[0-9a-f]+)"_s).match(transientFor);
    QVERIFY2(parent.hasMatch(), qPrintable(transientFor));
    QCOMPARE(parent.captured(1).toULongLong(nullptr, 16), main.toULongLong());

    // The window manager's close (Alt+F4 here, the close box's request under kwin 6, which
    // leaves its shortcuts to a daemon of the Plasma session) closes the usage window and
    // nothing else.
    QFETCH(FramedDisplay::WindowManager, windowManager);
    if (windowManager == FramedDisplay::WindowManager::KWin)
        QVERIFY(FramedDisplay::closeWindow(usage));
    else
        QVERIFY(program.xdotool({ u"key"_s, u"alt+F4"_s }));
    QVERIFY2(program.waitForOnlyMainWindow(),
             qPrintable(u"the usage window did not close: "_s + program.describe()));
    QCOMPARE(program.process().state(), QProcess::Running);
    QVERIFY(program.openedUrls().isEmpty());
}

void TestFramedUsageWindow::noticeOnThePrimaryMonitor_data()
{
    FramedDisplay::addLayoutRows();
}

void TestFramedUsageWindow::noticeOnThePrimaryMonitor()
{
    QFETCH(FramedDisplay::Layout, layout);
    // The pointer on another monitor where there is one. On one monitor it stays where the
    // server put it, amid the main window: moved over the page, it makes the page take a
    // later Alt for its own.
    std::optional<QPoint> pointer;
    for (const FramedDisplay::Monitor &monitor : std::as_const(layout.monitors)) {
        if (!monitor.primary)
            pointer = monitor.geometry.center();
    }
    FramedDisplay framed;
    MarovineProcess program;
    const QString main = startProgram(framed, program, pointer);
    if (main.isEmpty())
        return;
    const QString notice = openBox(program, false);
    QVERIFY2(!notice.isEmpty(), qPrintable(u"no notice box: "_s + program.describe()));

    // Centred in the program's pixels, so at a scale a few of the screen's off.
    const qreal scale = layout.scaleFactor.isEmpty() ? 1.0 : layout.scaleFactor.toDouble();
    const int slack = 1 + qCeil(scale);
    QRect outer;
    const auto centred = [&] {
        outer = FramedDisplay::outerFrame(notice);
        const QPoint offset = outer.center() - layout.primary.center();
        return !outer.isNull() && qAbs(offset.x()) <= slack && qAbs(offset.y()) <= slack;
    };
    QVERIFY2(QTest::qWaitFor(centred, 10000),
             qPrintable(u"outer %1,%2 %3x%4"_s.arg(outer.x())
                                .arg(outer.y())
                                .arg(outer.width())
                                .arg(outer.height())));

    // OK dismisses it and changes nothing else.
    QVERIFY(program.pressKeys({ u"Return"_s }));
    QVERIFY2(program.waitForOnlyMainWindow(),
             qPrintable(u"the notice box did not close: "_s + program.describe()));
    QCOMPARE(program.process().state(), QProcess::Running);
}

void TestFramedUsageWindow::iconifyIsUndone_data()
{
    QTest::addColumn<FramedDisplay::Layout>("layout");
    QTest::addColumn<FramedDisplay::WindowManager>("windowManager");
    QTest::addColumn<bool>("usage");
    QTest::addColumn<bool>("iconifyMain");
    // As a window manager's menu or a pager asks: WM_CHANGE_STATE to IconicState, or
    // _NET_WM_STATE_HIDDEN, which some window managers take for the same.
    QTest::addColumn<QStringList>("iconify");
    const std::optional<FramedDisplay::WindowManager> windowManager
            = FramedDisplay::windowManagerToTest();
    if (!windowManager) {
        QTest::newRow("MAROVINE_TEST_WINDOW_MANAGER names no known window manager")
                << FramedDisplay::Layout() << FramedDisplay::WindowManager::Openbox << true
                << false << QStringList();
        return;
    }
    const FramedDisplay::Layout one = FramedDisplay::layouts(*windowManager).constFirst();
    const QString wm = FramedDisplay::name(*windowManager);
    const QStringList changeState { u"xdotool"_s, u"windowminimize"_s };
    const QStringList hidden { u"wmctrl"_s, u"-i"_s, u"-b"_s, u"add,hidden"_s, u"-r"_s };
    for (const bool usage : { true, false }) {
        const QString box = usage ? u"usage window"_s : u"notice box"_s;
        QTest::newRow(qPrintable(wm + u", "_s + box + u" iconified"_s))
                << one << *windowManager << usage << false << changeState;
        QTest::newRow(qPrintable(wm + u", "_s + box + u" hidden"_s))
                << one << *windowManager << usage << false << hidden;
        QTest::newRow(qPrintable(wm + u", main window iconified under the "_s + box))
                << one << *windowManager << usage << true << changeState;
    }
}

void TestFramedUsageWindow::iconifyIsUndone()
{
    QFETCH(bool, usage);
    QFETCH(bool, iconifyMain);
    QFETCH(QStringList, iconify);
    FramedDisplay framed;
    MarovineProcess program;
    const QString main = startProgram(framed, program);
    if (main.isEmpty())
        return;
    const QString box = openBox(program, usage);
    QVERIFY2(!box.isEmpty(), qPrintable(u"no box: "_s + program.describe()));
    QVERIFY(QTest::qWaitFor([&] { return viewable(box); }, 10000));

    QProcess ask;
    ask.start(iconify.constFirst(), iconify.mid(1) << (iconifyMain ? main : box));
    QVERIFY(ask.waitForFinished(10000));
    QCOMPARE(ask.exitCode(), 0);

    // Both on the screen again, at once: whatever the window manager hid with the one it was
    // asked to iconify. The iconify itself may come and go before a reading sees it.
    const auto describe = [&] {
        return u"main %1, box %2"_s.arg(FramedDisplay::windowStates(main).join(u' '),
                                        FramedDisplay::windowStates(box).join(u' '));
    };
    QVERIFY2(QTest::qWaitFor([&] { return viewable(main) && viewable(box); }, 5000),
             qPrintable(describe()));
    // And they stay so: the window manager took the program's answer.
    QTest::qWait(500);
    QVERIFY2(viewable(main) && viewable(box), qPrintable(describe()));

    // Still modal, as the window manager has it from Qt.
    QVERIFY2(FramedDisplay::windowStates(box).contains(u"_NET_WM_STATE_MODAL"_s),
             qPrintable(describe()));
    // The box has the keyboard again: Esc closes it, and only it.
    const bool active = QTest::qWaitFor(
            [&] {
                return FramedDisplay::output(u"xdotool"_s, { u"getactivewindow"_s }).trimmed()
                        == box;
            },
            10000);
    QVERIFY2(active, "the box did not get the keyboard back");
    QVERIFY(program.pressKeys({ u"Escape"_s }));
    QVERIFY2(program.waitForOnlyMainWindow(),
             qPrintable(u"Esc did not close the box: "_s + program.describe()));
    QVERIFY(viewable(main));
    QCOMPARE(program.process().state(), QProcess::Running);
    QVERIFY(program.openedUrls().isEmpty());
}

MAROVINE_TEST_MAIN(TestFramedUsageWindow)
#include "tst_framedusagewindow.moc"
