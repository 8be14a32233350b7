// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frameddisplay.h"
#include "marovineprocess.h"
#include "processkill.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTest>

// The real program after a menu choice by keys, in the states a desktop leaves it in: its page's
// renderer gone for good, no window manager, a window manager that died before the choice and
// came back after it. In each, once the menus have closed, Esc closes the window. Each row on a
// display of its own under openbox, which it kills or keeps.
class TestKeyboardStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void escapeClosesAfterAMenuChoice_data();
    void escapeClosesAfterAMenuChoice();
};

namespace {

// The catalogue's function, which tells the server it ran; and the page tells when its window
// is no longer the active one.
const QByteArray spacePage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body><p>space</p>
<script>
window.space_addItem = function () { fetch('/item'); };
window.addEventListener('blur', function () { fetch('/blurred'); });
fetch('/loaded');
</script>
</body></html>)");

} // namespace

void TestKeyboardStates::escapeClosesAfterAMenuChoice_data()
{
    // What the program may write besides the engine's start-up report: the engine's own
    // complaint that its zygote has gone.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("expectedOutput");
    QTest::newRow("renderer and zygote killed")
            << u"renderer"_s << u"^\\[[0-9:./]+:ERROR:zygote_communication_linux\\.cc"_s;
    QTest::newRow("no window manager") << u"no window manager"_s << QString();
    QTest::newRow("window manager killed, then back") << u"window manager back"_s << QString();
}

void TestKeyboardStates::escapeClosesAfterAMenuChoice()
{
    QFETCH(QString, state);
    QFETCH(QString, expectedOutput);
    FramedDisplay framed;
    if (!framed.startForChildren())
        return;
    // As in a bare X session: the keyboard goes to the window under the pointer, which is never
    // the active window.
    if (state == u"no window manager")
        QVERIFY(framed.killWindowManager());

    MarovineProcess program;
    program.captureErrorOutput();
    const QString failed = program.startWithMainWindow(spacePage);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString window = program.waitForMainWindow();
    QVERIFY(MarovineProcess::xdotool({ u"mousemove"_s, u"512"_s, u"384"_s }));
    if (state != u"no window manager")
        QVERIFY(MarovineProcess::xdotool({ u"windowactivate"_s, u"--sync"_s, window }));

    if (state == u"renderer") {
        // The zygote too, so that no renderer can come back. Its renderers are found first:
        // they are its children, and no longer the program's descendants once it has gone.
        const QList<qint64> zygotes = program.engineProcesses(u"zygote"_s);
        const QList<qint64> renderers = program.engineProcesses(u"renderer"_s);
        QVERIFY(!zygotes.isEmpty() && !renderers.isEmpty());
        for (qint64 pid : zygotes + renderers)
            QVERIFY(killProcess(pid));
    }
    if (state == u"window manager back") {
        QVERIFY(framed.killWindowManager());
        // The keys come after the program has seen its window lose the keyboard.
        QTRY_VERIFY(program.server().requests().contains(u"/blurred"_s));
    }

    // The first item of the first menu, by keys. F10, not Alt: Alt goes to the page first, which
    // hands back what it does not use, and a page whose renderer is dying hands back nothing.
    QVERIFY(program.pressKeys({ u"F10"_s }));
    const QString menu = program.pressKeyForNewWindow(u"Down"_s);
    QVERIFY2(!menu.isEmpty(), qPrintable(program.describe()));
    QVERIFY(program.pressKeys({ u"Return"_s }));
    QTRY_VERIFY(!program.visibleWindows(QString()).contains(menu));
    if (state != u"renderer")
        QTRY_VERIFY(program.server().requests().contains(u"/item"_s));

    if (state == u"window manager back") {
        QVERIFY(framed.restartWindowManager());
        // It takes the window over again, into a frame of its own: until then the window is the
        // root window's child, and unmapped for a moment while the frame is made, which takes
        // the keyboard from it.
        const auto reframed = [&window] {
            const QString info = FramedDisplay::output(u"xwininfo"_s, { u"-children"_s, u"-id"_s,
                                                                       window });
            const QRegularExpression parent(uR"(Parent window id: \S+ (.*))"_s);
            const QRegularExpressionMatch match = parent.match(info);
            return match.hasMatch() && !match.captured(1).contains(u"the root window"_s);
        };
        QTRY_VERIFY_WITH_TIMEOUT(reframed(), 20000);
        // Back to the window as the user goes back to it, without a click in the page.
        QVERIFY(MarovineProcess::xdotool({ u"windowactivate"_s, u"--sync"_s, window }));
    }

    QVERIFY(program.pressKeys({ u"Escape"_s }));
    QVERIFY2(program.waitForExit(10000), "Esc did not close the window");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
    QCOMPARE(program.unexpectedErrorOutput(expectedOutput), QStringList());
}

MAROVINE_TEST_MAIN(TestKeyboardStates)
#include "tst_keyboardstates.moc"
