// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "localserver.h"
#include "marovineprocess.h"
#include "testmain.h"
#include "waylanddisplay.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSize>
#include <QStandardPaths>
#include <QTest>

namespace {

constexpr int startTimeout = 30000;
// The compositor's output, which the main window fills the width of when maximized.
constexpr int outputWidth = 1280;
constexpr int outputHeight = 800;

const QByteArray spacePage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body>space
<script>
window.space_addItem = function () {
    fetch('/added?' + Array.prototype.join.call(arguments, ','));
};
// The page's own dialog, on a key the program leaves to the page.
addEventListener('keydown', function (event) {
    if (event.key === 'x')
        alert('a page dialog');
});
fetch('/loaded');
</script>
</body></html>)") + MarovineProcess::sizeReportScript();

// The client side of the Wayland protocol as the program spoke it, from the log libwayland
// writes to standard error under WAYLAND_DEBUG.
class ProtocolLog
{
public:
    explicit ProtocolLog(QProcess &process) : m_process(process) { }

    // Objects as "interface@id", the way libwayland names them up to 1.22; later versions write
    // "interface#id" and put the event queue's name before each line.
    QString text()
    {
        m_pending += QString::fromUtf8(m_process.readAllStandardError());
        const qsizetype end = m_pending.lastIndexOf(u'\n');
        if (end >= 0) {
            static const QRegularExpression newerId(u"([a-z_0-9]+)#(\\d+)"_s);
            m_text += m_pending.left(end + 1).replace(newerId, u"\\1@\\2"_s);
            m_pending.remove(0, end + 1);
        }
        return m_text;
    }

    // The first capture of pattern, or empty while the program has not said it.
    QString find(const QString &pattern)
    {
        return QRegularExpression(pattern).match(text()).captured(1);
    }

    // The same for the last time it was said.
    QString findLast(const QString &pattern)
    {
        QString last;
        QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text());
        while (it.hasNext())
            last = it.next().captured(1);
        return last;
    }

    // The first capture of pattern said after the first time first was; empty while not said.
    QString findAfter(const QString &first, const QString &pattern)
    {
        const QString all = text();
        const QRegularExpressionMatch said = QRegularExpression(first).match(all);
        if (!said.hasMatch())
            return {};
        return QRegularExpression(pattern).match(all, said.capturedEnd()).captured(1);
    }

    // Whether then has been said since the last time first was.
    bool saidSince(const QString &first, const QString &then)
    {
        const QString all = text();
        QRegularExpressionMatchIterator it = QRegularExpression(first).globalMatch(all);
        qsizetype from = -1;
        while (it.hasNext())
            from = it.next().capturedEnd();
        return from >= 0 && QRegularExpression(then).match(all, from).hasMatch();
    }

    // Whether each of then has been said in turn since the last time from was.
    bool saidInTurnSince(const QString &from, const QStringList &then)
    {
        const QString all = text();
        QRegularExpressionMatchIterator it = QRegularExpression(from).globalMatch(all);
        qsizetype at = -1;
        while (it.hasNext())
            at = it.next().capturedEnd();
        for (const QString &pattern : then) {
            if (at < 0)
                return false;
            const QRegularExpressionMatch said = QRegularExpression(pattern).match(all, at);
            at = said.hasMatch() ? said.capturedEnd() : -1;
        }
        return at >= 0;
    }

    int count(const QString &pattern) { return int(text().count(QRegularExpression(pattern))); }

private:
    QProcess &m_process;
    QString m_text;
    QString m_pending;
};

} // namespace

// The real program as a native Wayland client, on compositors of the test's own (weston, GNOME's
// mutter): the main window asks to be maximized and is drawn at the output's size from
// its first frame, the windows that stand above it are tied to it and keep the keyboard and the
// close requests from it, and menus, choices, Esc and 退出 end as on X11. Restored, it fits its
// output; when its output goes, it and its browser panel follow the output that is left.
class TestWayland : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }
    void cleanup();

    void endsAsOnX11_data();
    void endsAsOnX11();
    void windowsAboveStayAbove_data();
    void windowsAboveStayAbove();
    void restoredFitsTheOutput();
    void followsTheOutput_data();
    void followsTheOutput();

private:
    // The compositor's desktop, started for the first row that needs it and kept for the next.
    bool desktopFor(WaylandDisplay::Compositor compositor, const QSize &secondOutput = QSize());
    // Starts the program on the desktop and gives its main window the keyboard; the main
    // window's toplevel object, or empty.
    QString startOnTheDesktop(MarovineProcess &program, ProtocolLog &log);
    // A click at a point of the output, which the maximized main window covers from its top
    // left corner; where the desktop cannot place the pointer exactly, the move is corrected
    // from where the program saw the pointer arrive.
    bool clickAt(ProtocolLog &log, const QPoint &point, const QString &thenKeys = {});
    // Each step in turn, a key ("Up") or a click ("click X Y") on the compositor's output; after
    // a step that opens a drop-down or moves in one, waits for it to be drawn.
    void press(ProtocolLog &log, const QStringList &steps);
    void expectNormalEnd(MarovineProcess &program);

    // What the program said of its windows and the keyboard, shown when a test fails.
    QString m_protocol;
    std::unique_ptr<WaylandDisplay> m_desktop;
    QSize m_secondOutput;
};

bool TestWayland::desktopFor(WaylandDisplay::Compositor compositor, const QSize &secondOutput)
{
    if (m_desktop && m_desktop->compositor() == compositor && m_secondOutput == secondOutput)
        return true;
    m_secondOutput = secondOutput;
    const QString name = WaylandDisplay::name(compositor);
    const QString missing = WaylandDisplay::missing(compositor);
    if (!missing.isEmpty()) {
        qWarning("%s needs %s (scripts/install-deps.sh)", qPrintable(name), qPrintable(missing));
        return false;
    }
    m_desktop.reset();
    m_desktop = std::make_unique<WaylandDisplay>();
    if (!m_desktop->start(compositor, QSize(outputWidth, outputHeight), secondOutput)) {
        qWarning("%s did not come up:\n%s", qPrintable(name), qPrintable(m_desktop->log()));
        m_desktop.reset();
        return false;
    }
    return true;
}

void TestWayland::cleanup()
{
    if (QTest::currentTestFailed()) {
        static const QRegularExpression telling(
                u"wl_keyboard@\\d+\\.(enter|leave|key)|xdg_toplevel@\\d+\\.(set_title|set_parent|"
                u"set_maximized|configure|destroy|close)|get_popup|wl_pointer@\\d+\\.button|set_modal"_s);
        const QStringList lines = m_protocol.split(u'\n');
        for (const QString &line : lines) {
            if (telling.match(line).hasMatch())
                qInfo("%s", qPrintable(line));
        }
    }
    m_protocol.clear();
}

QString TestWayland::startOnTheDesktop(MarovineProcess &program, ProtocolLog &log)
{
    program.process().setProcessEnvironment(
            m_desktop->clientEnvironment(QProcessEnvironment::systemEnvironment()));
    program.process().setProcessChannelMode(QProcess::ForwardedOutputChannel);
    const QString failed = program.startOnPage(spacePage, startTimeout);
    if (!failed.isEmpty()) {
        qWarning("%s", qPrintable(failed));
        return {};
    }
    const QString mainTitle = u"xdg_toplevel@(\\d+)\\.set_title\\(\"Marovine \\| "_s;
    QString main;
    if (!QTest::qWaitFor([&] { return !(main = log.find(mainTitle)).isEmpty(); }, startTimeout))
        return {};
    // A Wayland client cannot place itself: it asks for the nearest to covering the display.
    if (log.count(u"xdg_toplevel@%1\\.set_maximized\\(\\)"_s.arg(main)) == 0) {
        qWarning("the main window did not ask to be maximized");
        return {};
    }
    // Mapped and maximized, the window takes a click into its page, which gives the page the
    // keyboard as it would a user's. A click before that could land beside the window.
    // Drawn at the maximized size: the compositor's configure, then a frame of the window's own.
    const QString xdgSurface = log.find(
            u"xdg_surface@(\\d+)\\.get_toplevel\\(new id xdg_toplevel@%1\\)"_s.arg(main));
    const QString surface = log.find(
            u"get_xdg_surface\\(new id xdg_surface@%1, wl_surface@(\\d+)\\)"_s.arg(xdgSurface));
    // The frame owed is the one after the first full-size configure's ack: a compositor may
    // follow it with more configures of the same size (kwin's adds only the activated state),
    // which the window may answer without drawing again.
    const QString maximized = u"xdg_toplevel@%1\\.configure\\(%2, "_s.arg(main).arg(outputWidth);
    QString serial;
    if (surface.isEmpty()
        || !QTest::qWaitFor(
                [&] {
                    serial = log.findAfter(
                            maximized, u"xdg_surface@%1\\.configure\\((\\d+)\\)"_s.arg(xdgSurface));
                    return !serial.isEmpty()
                            && log.saidInTurnSince(
                                    u"xdg_surface@%1\\.ack_configure\\(%2\\)"_s.arg(xdgSurface,
                                                                                    serial),
                                    { u"wl_surface@%1\\.commit\\(\\)"_s.arg(surface) });
                },
                10000)) {
        qWarning("the main window was not drawn at the maximized size");
        return {};
    }
    const QString keyboardEnters = u"wl_keyboard@\\d+\\.enter\\("_s;
    if (!QTest::qWaitFor([&] { return log.count(keyboardEnters) > 0; }, 10000)) {
        qWarning("the main window did not get the keyboard");
        return {};
    }
    // The compositor maps the window on its first frame and answers with a configure of its
    // own: the window stays at the maximized size. Given a first frame of the size the window
    // had before, mutter and kwin take that for its maximized size and keep it.
    const QString configures = u"xdg_toplevel@%1\\.configure\\((\\d+, \\d+), "_s.arg(main);
    if (!QTest::qWaitFor([&] { return log.count(configures) >= 2; }, 10000)) {
        qWarning("the compositor did not configure the main window once it was drawn");
        return {};
    }
    const QString first = log.find(configures);
    const QString then = log.findLast(configures);
    if (then != first) {
        qWarning("the main window was configured at %s once drawn, after %s",
                 qPrintable(then), qPrintable(first));
        return {};
    }
    if (!clickAt(log, QPoint(640, 500))) {
        qWarning("no click");
        return {};
    }
    return main;
}

// Where the window's content begins on each compositor's output: below weston's panel and Qt's
// own title bar, below Qt's title bar alone on mutter (it draws no decorations for Wayland
// clients, and a headless one has no panel), below kwin's own title bar on kwin.
QPoint contentOrigin(WaylandDisplay::Compositor compositor)
{
    switch (compositor) {
    case WaylandDisplay::Compositor::Weston:
        return { 3, 62 };
    case WaylandDisplay::Compositor::Mutter:
        return { 3, 30 };
    case WaylandDisplay::Compositor::KWin:
        return { 0, 37 };
    }
    return {};
}

// Where the bar's titles are in the window's content: the first title, and 关于软件, the last. A
// click on a title opens its drop-down.
// WORKAROUND for Qt Wayland 6.4 (not checked with 6.8; no Qt bug found): opened by the keyboard,
// a drop-down is asked of the compositor with the serial of an older input event, and weston
// closes it at once.
const QString firstTitle = u"click first"_s;
const QString aboutTitle = u"click about"_s;

bool TestWayland::clickAt(ProtocolLog &log, const QPoint &point, const QString &thenKeys)
{
    // The pointer as the program saw it last, on the surface under it.
    const QString seen = u"wl_pointer@\\d+\\.(?:enter\\(\\d+, wl_surface@\\d+,|motion\\(\\d+,) "
                         u"(-?[\\d.]+, -?[\\d.]+)\\)"_s;
    // A move has arrived once the program sees the pointer somewhere new: one move can come
    // as an enter and a motion at the same place, the second read only after the next move.
    QString before;
    const auto moved = [&](const QPoint &by, bool relative) {
        before = log.findLast(seen);
        return relative ? m_desktop->moveBy(by) : m_desktop->moveTo(by);
    };
    const auto arrived = [&] {
        return QTest::qWaitFor([&] { return log.findLast(seen) != before; }, 3000);
    };
    if (m_desktop->movesExactly()) {
        // Clicked once the program has seen the pointer arrive. A compositor can miss the move
        // that first brings the pointer onto its output (weston 14 on its X11 backend): a second
        // move, a pixel beside, gets there.
        for (const QPoint &to : { point, point + QPoint(1, 0), point }) {
            if (!moved(to, false))
                return false;
            if (arrived())
                return m_desktop->click(thenKeys);
        }
        qWarning("the program did not see the pointer reach %d, %d", point.x(), point.y());
        return false;
    }
    // Under load the program reads a move's motions late and in parts: the pointer is read
    // once no further motion has come for a while, not at the first one.
    const auto settled = [&] {
        if (!arrived())
            return false;
        for (QString last = log.findLast(seen);; last = log.findLast(seen)) {
            QTest::qWait(150);
            if (log.findLast(seen) == last)
                return true;
        }
    };
    if (!moved(point, false))
        return false;
    QString at;
    for (int tries = 0; tries < 8; ++tries) {
        if (!settled()) {
            // A move too small for the compositor to pass on: one away, corrected after.
            if (!moved(QPoint(8, 8), true))
                return false;
            continue;
        }
        at = log.findLast(seen);
        const QStringList xy = at.split(u", "_s);
        const QPoint off = point - QPointF(xy.at(0).toDouble(), xy.at(1).toDouble()).toPoint();
        // Small relative moves come out scaled by the compositor's pointer acceleration, which
        // depends on how fast they follow each other: under load a 3-pixel correction can keep
        // missing. Every target here is wider and taller than a few pixels either way.
        if (off.manhattanLength() <= 4) {
            m_desktop->pointerIsAt(point);
            return m_desktop->click(thenKeys);
        }
        if (!moved(off, true))
            return false;
    }
    qWarning("the pointer did not reach %d, %d; last seen at %s", point.x(), point.y(),
             qPrintable(at));
    return false;
}

void TestWayland::press(ProtocolLog &log, const QStringList &steps)
{
    // The drop-down's surface once it is shown; each step through it draws it anew, and the next
    // step waits for that, as a user waits to see where the highlight went.
    QString dropDown;
    const auto commits = [&] {
        return dropDown.isEmpty() ? 0 : log.count(u"wl_surface@%1\\.commit\\(\\)"_s.arg(dropDown));
    };
    for (const QString &step : steps) {
        const int popups = log.count(u"get_popup\\("_s);
        const int drawn = commits();
        const QStringList words = step.split(u' ');
        if (words.first() == u"click") {
            const QPoint title = words.at(1) == u"first" ? QPoint(52, 11) : QPoint(797, 11);
            QVERIFY2(clickAt(log, contentOrigin(m_desktop->compositor()) + title),
                     qPrintable(step));
        } else {
            QVERIFY2(m_desktop->key(step), qPrintable(step));
        }
        if (words.first() == u"click") {
            // A click on a title opens its drop-down: shown once the compositor has configured
            // it and it has drawn itself.
            QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 if (log.count(u"get_popup\\("_s) <= popups)
                                     return false;
                                 const QString xdgSurface
                                         = log.findLast(u"xdg_surface@(\\d+)\\.get_popup\\("_s);
                                 dropDown = log.findLast(
                                         u"get_xdg_surface\\(new id xdg_surface@"
                                         u"%1, wl_surface@(\\d+)\\)"_s.arg(xdgSurface));
                                 return !dropDown.isEmpty()
                                         && log.saidSince(
                                                 u"xdg_surface@%1\\.ack_configure\\("_s.arg(
                                                         xdgSurface),
                                                 u"wl_surface@%1\\.commit\\(\\)"_s.arg(dropDown));
                             },
                             10000),
                     "no drop-down was shown");
        } else if (!dropDown.isEmpty() && (step == u"Down" || step == u"Up")) {
            QVERIFY2(QTest::qWaitFor([&] { return commits() > drawn; }, 10000),
                     "the drop-down did not follow the key");
        }
    }
}

void TestWayland::expectNormalEnd(MarovineProcess &program)
{
    QVERIFY2(program.waitForExit(20000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
}

namespace {

// Every compositor runs every case: each row's name starts with the compositor's.
const QList<WaylandDisplay::Compositor> compositors {
    WaylandDisplay::Compositor::Weston,
    WaylandDisplay::Compositor::Mutter,
    WaylandDisplay::Compositor::KWin,
};

QByteArray rowName(WaylandDisplay::Compositor compositor, const char *name)
{
    return WaylandDisplay::name(compositor).toUtf8() + ": " + name;
}

} // namespace

void TestWayland::endsAsOnX11_data()
{
    QTest::addColumn<WaylandDisplay::Compositor>("compositor");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("pageSees");
    QTest::addColumn<QStringList>("ending");

    const QStringList esc { u"Escape"_s };
    for (const WaylandDisplay::Compositor compositor : compositors) {
        QTest::addRow("%s", rowName(compositor, "Esc").constData()) << compositor << QStringList() << QString() << esc;
        // 退出 is above the drop-down's first entry.
        QTest::addRow("%s", rowName(compositor, "退出").constData())
                << compositor << QStringList() << QString()
                << QStringList { aboutTitle, u"Up"_s, u"Return"_s };
        QTest::addRow("%s", rowName(compositor, "a choice reaches the page, then Esc").constData())
                << compositor << QStringList { firstTitle, u"Down"_s, u"Return"_s }
                << u"/added?13,46737,0,0,100,500,0"_s << esc;
    }
}

void TestWayland::endsAsOnX11()
{
    QFETCH(WaylandDisplay::Compositor, compositor);
    QFETCH(QStringList, before);
    QFETCH(QString, pageSees);
    QFETCH(QStringList, ending);

    QVERIFY(desktopFor(compositor));
    MarovineProcess program;
    ProtocolLog log(program.process());
    auto keep = qScopeGuard([&] { m_protocol = log.text(); });
    QVERIFY2(!startOnTheDesktop(program, log).isEmpty(), "no main window");
    press(log, before);
    if (QTest::currentTestFailed())
        return;
    if (!pageSees.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(program.server().requests().contains(pageSees), 10000);
    press(log, ending);
    if (QTest::currentTestFailed())
        return;
    expectNormalEnd(program);
}

void TestWayland::windowsAboveStayAbove_data()
{
    QTest::addColumn<WaylandDisplay::Compositor>("compositor");
    QTest::addColumn<QStringList>("opening");
    // A modal window keeps the keyboard when the main window is clicked; a page's dialog is not
    // modal, so that every close path of the main window still works, and a click there would
    // take the keyboard to the main window.
    QTest::addColumn<bool>("modal");
    for (const WaylandDisplay::Compositor compositor : compositors) {
        QTest::addRow("%s", rowName(compositor, "使用方法").constData())
                << compositor << QStringList { aboutTitle, u"Down"_s, u"Return"_s } << true;
        QTest::addRow("%s", rowName(compositor, "报毒声明").constData())
                << compositor << QStringList { aboutTitle, u"Down"_s, u"Down"_s, u"Return"_s }
                << true;
        // The test's page shows an alert on this key.
        QTest::addRow("%s", rowName(compositor, "the page's alert").constData())
                << compositor << QStringList { u"x"_s } << false;
    }
}

void TestWayland::windowsAboveStayAbove()
{
    QFETCH(WaylandDisplay::Compositor, compositor);
    QFETCH(QStringList, opening);
    QFETCH(bool, modal);

    QVERIFY(desktopFor(compositor));
    MarovineProcess program;
    ProtocolLog log(program.process());
    auto keep = qScopeGuard([&] { m_protocol = log.text(); });
    const QString main = startOnTheDesktop(program, log);
    QVERIFY2(!main.isEmpty(), "no main window");
    const QString keyboardEnters = u"wl_keyboard@\\d+\\.enter\\("_s;
    const int beforeOpening = log.count(keyboardEnters);
    press(log, opening);
    if (QTest::currentTestFailed())
        return;

    // Tied to the main window, so that the compositor keeps it above.
    QString above;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         above = log.find(
                                 u"xdg_toplevel@(\\d+)\\.set_parent\\(xdg_toplevel@%1\\)"_s.arg(
                                         main));
                         return !above.isEmpty();
                     },
                     10000),
             "the window was not tied to the main window");
    // Ids are used again once freed (a drop-down's by the box after it): the last ones made.
    const QString aboveXdgSurface = log.findLast(
            u"xdg_surface@(\\d+)\\.get_toplevel\\(new id xdg_toplevel@%1\\)"_s.arg(above));
    const QString aboveSurface = log.findLast(
            u"get_xdg_surface\\(new id xdg_surface@%1, wl_surface@(\\d+)\\)"_s.arg(aboveXdgSurface));

    // Once it is there and has the keyboard, a click on the main window, away from the one
    // above, does not bury it: Esc still reaches it and closes it, and the program goes on.
    // Drawn once configured, as a user sees it before clicking beside it.
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return log.count(keyboardEnters) > beforeOpening
                                 && log.saidInTurnSince(
                                         u"get_xdg_surface\\(new id xdg_surface@%1,"_s.arg(
                                                 aboveXdgSurface),
                                         { u"xdg_surface@%1\\.ack_configure\\("_s.arg(
                                                   aboveXdgSurface),
                                           u"wl_surface@%1\\.commit\\(\\)"_s.arg(aboveSurface) });
                     },
                     10000),
             "the window above was not drawn with the keyboard");
    if (modal) {
        // Where Qt tells the compositor that the window above is modal (xdg-dialog, Qt 6.8), the
        // compositor itself keeps the keyboard and the pointer from the main window.
        const bool compositorKeepsModality = log.count(u"xdg_dialog_v1@\\d+\\.set_modal\\(\\)"_s) > 0;
        if (compositor != WaylandDisplay::Compositor::Weston && !compositorKeepsModality) {
            // Clicked, then Alt+F4 at once: the compositor gives the keyboard to the main window
            // and sends it its close request, which the modal window refuses for it, as on X11.
            // (weston has no key for closing a window.)
            QVERIFY(clickAt(log, QPoint(1100, 700), u"alt+F4"_s));
            QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 return log.count(u"xdg_toplevel@%1\\.close\\(\\)"_s.arg(main)) > 0;
                             },
                             10000),
                     "the compositor's close request did not reach the main window");
            QTRY_COMPARE_WITH_TIMEOUT(program.process().state(), QProcess::Running, 2000);
            QCOMPARE(log.count(u"xdg_toplevel@%1\\.destroy\\(\\)"_s.arg(main)), 0);
            QCOMPARE(log.count(u"xdg_toplevel@%1\\.destroy\\(\\)"_s.arg(above)), 0);
            // mutter and kwin leave the keyboard with the main window, which a modal window
            // blocks: the Esc that follows still reaches the window above.
        } else if (compositorKeepsModality) {
            // Any click on the main window: the window above keeps the keyboard, and the Esc
            // that follows reaches it. Where the compositor keeps the pointer from the main
            // window, the click goes where the desktop has put the pointer.
            QVERIFY(m_desktop->click(QPoint(1100, 700)));
        } else {
            QVERIFY(clickAt(log, QPoint(1100, 700)));
        }
    }
    QVERIFY(m_desktop->key(u"Escape"_s));
    QVERIFY2(QTest::qWaitFor(
                     [&] { return log.count(u"xdg_toplevel@%1\\.destroy\\(\\)"_s.arg(above)) > 0; },
                     10000),
             "Esc did not close the window above the main window");
    QCOMPARE(program.process().state(), QProcess::Running);
    QVERIFY(program.openedUrls().isEmpty());

    // The keyboard goes back to the main window, and its Esc is the main window's again.
    const QString mainSurface = log.findLast(
            u"get_xdg_surface\\(new id xdg_surface@%1, wl_surface@(\\d+)\\)"_s.arg(log.findLast(
                    u"xdg_surface@(\\d+)\\.get_toplevel\\(new id xdg_toplevel@%1\\)"_s.arg(main))));
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return log.findLast(u"wl_keyboard@\\d+\\.enter\\(\\d+, wl_surface@(\\d+)"_s)
                                 == mainSurface;
                     },
                     10000),
             "the main window did not get the keyboard back");
    QVERIFY(m_desktop->key(u"Escape"_s));
    expectNormalEnd(program);
}

void TestWayland::restoredFitsTheOutput()
{
    // kwin draws the title bar itself, which Qt does not count in the window's size: restored
    // at the output's size, the window went past the output's bottom by that bar.
    const WaylandDisplay::Compositor compositor = WaylandDisplay::Compositor::KWin;
    QVERIFY(desktopFor(compositor));
    MarovineProcess program;
    ProtocolLog log(program.process());
    auto keep = qScopeGuard([&] { m_protocol = log.text(); });
    const QString main = startOnTheDesktop(program, log);
    QVERIFY2(!main.isEmpty(), "no main window");
    const QString xdgSurface = log.findLast(
            u"xdg_surface@(\\d+)\\.get_toplevel\\(new id xdg_toplevel@%1\\)"_s.arg(main));
    const QString geometry = u"xdg_surface@%1\\.set_window_geometry\\(-?\\d+, -?\\d+, (\\d+, \\d+)\\)"_s
                                     .arg(xdgSurface);
    const QString maximized = log.findLast(geometry);
    QCOMPARE(maximized.section(u", "_s, 0, 0).toInt(), outputWidth);

    // A double click on kwin's title bar restores the window, as it does a user's.
    const int titleBar = contentOrigin(compositor).y();
    QVERIFY(m_desktop->moveTo(QPoint(outputWidth / 2, titleBar / 2)));
    QVERIFY(m_desktop->click() && m_desktop->click());
    QSize restored;
    const auto fits = [&] {
        const QStringList size = log.findLast(geometry).split(u", "_s);
        if (size.size() != 2)
            return false;
        restored = QSize(size.at(0).toInt(), size.at(1).toInt());
        return restored.width() < outputWidth && restored.height() + titleBar <= outputHeight;
    };
    QVERIFY2(QTest::qWaitFor(fits, 10000),
             qPrintable(u"restored at %1x%2"_s.arg(restored.width()).arg(restored.height())));
    QVERIFY(m_desktop->key(u"Escape"_s));
    expectNormalEnd(program);
}

void TestWayland::followsTheOutput_data()
{
    QTest::addColumn<WaylandDisplay::Compositor>("compositor");
    // mutter's second virtual monitor; none for kwin.
    QTest::addColumn<QSize>("secondOutput");
    // The output the window is on after the change, in the desktop's own pixels.
    QTest::addColumn<QSize>("after");
    // Two outputs, the program maximized on the first; then the first goes, as when it is
    // unplugged, and the second is the desktop's alone.
    QTest::addRow("mutter: the first of two monitors taken away")
            << WaylandDisplay::Compositor::Mutter << QSize(1024, 768) << QSize(1024, 768);
    // The output at scale 2, as a user of a HiDPI screen sets it.
    QTest::addRow("kwin_wayland: the output scaled to 2")
            << WaylandDisplay::Compositor::KWin << QSize()
            << QSize(outputWidth, outputHeight) / 2;
}

void TestWayland::followsTheOutput()
{
    QFETCH(WaylandDisplay::Compositor, compositor);
    QFETCH(QSize, secondOutput);
    QFETCH(QSize, after);
    if (compositor == WaylandDisplay::Compositor::KWin)
        QVERIFY2(!QStandardPaths::findExecutable(u"kscreen-doctor"_s).isEmpty(),
                 "needs kscreen-doctor (scripts/install-deps.sh)");
    QVERIFY(desktopFor(compositor, secondOutput));
    MarovineProcess program;
    ProtocolLog log(program.process());
    auto keep = qScopeGuard([&] { m_protocol = log.text(); });
    const QString main = startOnTheDesktop(program, log);
    QVERIFY2(!main.isEmpty(), "no main window");
    const auto sizeText = [](const QSize &size) {
        return u"%1x%2"_s.arg(size.width()).arg(size.height());
    };
    QTRY_COMPARE_WITH_TIMEOUT(program.reportedSize(), sizeText(QSize(outputWidth, outputHeight) - QSize(5, 5)),
                              10000);

    if (compositor == WaylandDisplay::Compositor::KWin)
        QVERIFY(m_desktop->scaleOutput(2));
    else
        QVERIFY(m_desktop->keepOnlySecondMonitor());
    // Maximized over the output as it is now; the panel has its size from the display, by the
    // rule of the start.
    const QString configured
            = u"xdg_toplevel@%1\\.configure\\(%2, "_s.arg(main).arg(after.width());
    QVERIFY2(QTest::qWaitFor([&] { return log.count(configured) > 0; }, 10000),
             "the main window was not maximized over the output as it is now");
    QTRY_COMPARE_WITH_TIMEOUT(program.reportedSize(), sizeText(after - QSize(5, 5)), 10000);
    QVERIFY(m_desktop->key(u"Escape"_s));
    expectNormalEnd(program);
}

MAROVINE_TEST_MAIN(TestWayland)
#include "tst_wayland.moc"
