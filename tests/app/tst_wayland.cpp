// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "localserver.h"
#include "marovineprocess.h"
#include "testmain.h"
#include "waylanddisplay.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

namespace {

constexpr int startTimeout = 30000;
// The compositor's output, which the main window fills the width of when maximized.
constexpr int outputWidth = 1280;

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
</body></html>)");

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

    int count(const QString &pattern) { return int(text().count(QRegularExpression(pattern))); }

private:
    QProcess &m_process;
    QString m_text;
    QString m_pending;
};

} // namespace

// The real program as a native Wayland client, on a compositor of the test's own: the main window
// asks to be maximized, the windows that stand above it are tied to it, and menus, choices, Esc
// and 退出 end as on X11.
class TestWayland : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { failOnAnyWarning(); }
    void cleanup();

    void endsAsOnX11_data();
    void endsAsOnX11();
    void windowsAboveStayAbove_data();
    void windowsAboveStayAbove();

private:
    // Starts the program on the desktop and gives its main window the keyboard; the main
    // window's toplevel object, or empty.
    QString startOnTheDesktop(MarovineProcess &program, ProtocolLog &log);
    // Each step in turn, a key ("Up") or a click ("click X Y") on the compositor's output; after
    // a step that opens a drop-down or moves in one, waits for it to be drawn.
    void press(ProtocolLog &log, const QStringList &steps);
    void expectNormalEnd(MarovineProcess &program);

    // What the program said of its windows and the keyboard, shown when a test fails.
    QString m_protocol;
    WaylandDisplay m_desktop;
};

void TestWayland::initTestCase()
{
    QVERIFY2(WaylandDisplay::available(),
             "needs Xvfb, weston, xdotool and Qt's Wayland plugin (scripts/install-deps.sh)");
    QVERIFY2(m_desktop.start(QSize(outputWidth, 800)), "weston did not come up");
}

void TestWayland::cleanup()
{
    if (QTest::currentTestFailed()) {
        static const QRegularExpression telling(
                u"wl_keyboard@\\d+\\.(enter|leave|key)|xdg_toplevel@\\d+\\.(set_title|set_parent|"
                u"set_maximized|configure|destroy)|get_popup"_s);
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
            m_desktop.clientEnvironment(QProcessEnvironment::systemEnvironment()));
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
    const QString maximized = u"xdg_toplevel@%1\\.configure\\(%2, "_s.arg(main).arg(outputWidth);
    const QString keyboardEnters = u"wl_keyboard@\\d+\\.enter\\("_s;
    if (surface.isEmpty()
        || !QTest::qWaitFor(
                [&] {
                    return log.saidSince(maximized, u"wl_surface@%1\\.commit\\(\\)"_s.arg(surface))
                            && log.count(keyboardEnters) > 0;
                },
                10000)) {
        qWarning("the main window was not drawn maximized with the keyboard");
        return {};
    }
    // weston can drop the first clicks into a window it has just mapped (the window is drawn as
    // soon as Qt Quick's software renderer has a frame): the page must have had one, seen by the
    // program, before the test goes on.
    const QString buttons = u"wl_pointer@\\d+\\.button\\("_s;
    bool clicked = false;
    for (int attempt = 0; attempt < 5 && !clicked; ++attempt) {
        const int before = log.count(buttons);
        if (!m_desktop.xdotool({ u"mousemove"_s, u"640"_s, u"500"_s, u"click"_s, u"1"_s })) {
            qWarning("no click");
            return {};
        }
        clicked = QTest::qWaitFor([&] { return log.count(buttons) > before; }, 2000);
    }
    if (!clicked) {
        qWarning("no click reached the program");
        return {};
    }
    return main;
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
            QVERIFY2(m_desktop.xdotool(
                             { u"mousemove"_s, words.at(1), words.at(2), u"click"_s, u"1"_s }),
                     qPrintable(step));
        } else {
            QVERIFY2(m_desktop.xdotool({ u"key"_s, step }), qPrintable(step));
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

// Where the bar's titles are on the compositor's output, below its panel and the window's title
// bar: the first title, and 关于软件, the last. A click on a title opens its drop-down; opened by
// the keyboard instead, Qt 6.4 asks the compositor for the drop-down with the serial of an older
// input event, and weston closes it at once.
const QString firstTitle = u"click 55 73"_s;
const QString aboutTitle = u"click 800 73"_s;

void TestWayland::endsAsOnX11_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("pageSees");
    QTest::addColumn<QStringList>("ending");

    const QStringList esc { u"Escape"_s };
    QTest::newRow("Esc") << QStringList() << QString() << esc;
    // 退出 is above the drop-down's first entry.
    QTest::newRow("退出") << QStringList() << QString()
                          << QStringList { aboutTitle, u"Up"_s, u"Return"_s };
    QTest::newRow("a choice reaches the page, then Esc")
            << QStringList { firstTitle, u"Down"_s, u"Return"_s }
            << u"/added?13,46737,0,0,100,500,0"_s << esc;
}

void TestWayland::endsAsOnX11()
{
    QFETCH(QStringList, before);
    QFETCH(QString, pageSees);
    QFETCH(QStringList, ending);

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
    QTest::addColumn<QStringList>("opening");
    // A modal window keeps the keyboard when the main window is clicked; a page's dialog is not
    // modal, so that every close path of the main window still works, and a click there would
    // take the keyboard to the main window.
    QTest::addColumn<bool>("modal");
    QTest::newRow("使用方法") << QStringList { aboutTitle, u"Down"_s, u"Return"_s } << true;
    QTest::newRow("报毒声明") << QStringList { aboutTitle, u"Down"_s, u"Down"_s, u"Return"_s }
                              << true;
    // The test's page shows an alert on this key.
    QTest::newRow("the page's alert") << QStringList { u"x"_s } << false;
}

void TestWayland::windowsAboveStayAbove()
{
    QFETCH(QStringList, opening);
    QFETCH(bool, modal);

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

    // Once it is there and has the keyboard, a click on the main window, away from the one
    // above, does not bury it: Esc still reaches it and closes it, and the program goes on.
    QVERIFY2(QTest::qWaitFor([&] { return log.count(keyboardEnters) > beforeOpening; }, 10000),
             "the window above did not get the keyboard");
    if (modal)
        QVERIFY(m_desktop.xdotool({ u"mousemove"_s, u"1100"_s, u"700"_s, u"click"_s, u"1"_s }));
    const int entered = log.count(keyboardEnters);
    QVERIFY(m_desktop.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY2(QTest::qWaitFor(
                     [&] { return log.count(u"xdg_toplevel@%1\\.destroy\\(\\)"_s.arg(above)) > 0; },
                     10000),
             "Esc did not close the window above the main window");
    QCOMPARE(program.process().state(), QProcess::Running);
    QVERIFY(program.openedUrls().isEmpty());

    // The keyboard goes back to the main window, and its Esc is the main window's again.
    QVERIFY2(QTest::qWaitFor([&] { return log.count(keyboardEnters) > entered; }, 10000),
             "the main window did not get the keyboard back");
    QVERIFY(m_desktop.xdotool({ u"key"_s, u"Escape"_s }));
    expectNormalEnd(program);
}

MAROVINE_TEST_MAIN(TestWayland)
#include "tst_wayland.moc"
