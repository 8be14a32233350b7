// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/usagewindow.h"
#include "marovineprocess.h"
#include "testmain.h"

#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

// The about menu in the real program, chosen with real input through its real menus.
class TestExitProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void aboutMenuEntry_data();
    void aboutMenuEntry();
};

void TestExitProcess::aboutMenuEntry_data()
{
    // downs: Down presses past the first entry (the separator is skipped by the menu itself).
    // window: the title pattern of the window the entry opens, empty for 退出; closeKey closes it.
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("closeKey");
    QTest::newRow("使用方法") << 0 << u"^Marovine \\| "_s << u"Escape"_s;
    QTest::newRow("报毒声明") << 1 << u"^温馨提示:"_s << u"Return"_s;
    QTest::newRow("退出") << 2 << QString() << QString();
}

void TestExitProcess::aboutMenuEntry()
{
    QFETCH(int, downs);
    QFETCH(QString, window);
    QFETCH(QString, closeKey);

    MarovineProcess program;
    QVERIFY(program.start());
    const QString main = program.waitForMainWindow();
    QVERIFY2(!main.isEmpty(),
             qPrintable(u"the main window did not appear: "_s + program.describe()));
    QVERIFY(program.focusMainWindow());
    const QList<ProgramWindow> first = program.windowDetails();
    QCOMPARE(first.size(), 1);
    const QString caption = first.first().name;
    QVERIFY2(caption.startsWith(u"Marovine | "_s + MarovineProcess::makerHomeUrl().toString()),
             qPrintable(caption));

    QVERIFY2(program.openAboutMenuByKeyboard(), "关于软件 did not open");
    QVERIFY(program.pressKeys(QStringList(downs, u"Down"_s) << u"Return"_s));

    if (window.isEmpty()) {
        QVERIFY2(program.waitForExit(), "the program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
        return;
    }

    const ProgramWindow opened = program.waitForOtherWindow(window);
    QVERIFY2(!opened.id.isEmpty(), "the entry opened no window");
    if (downs == 0) {
        // The usage window: the main window's caption, its own size, centred.
        QCOMPARE(opened.name, caption);
        QCOMPARE(opened.geometry.size(), QSize(426, 211));
        const QRect display = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(opened.geometry.topLeft(), UsageWindow::centredPosition(display));
        if (display == QRect(0, 0, 1024, 768))
            QCOMPARE(opened.geometry.topLeft(), QPoint(299, 278));
    }
    QVERIFY(program.pressKeys({ closeKey }));
    QVERIFY2(program.waitForOnlyMainWindow(), "the window did not close");

    // Neither ended the program nor opened anything.
    QCOMPARE(program.process().state(), QProcess::Running);
    QVERIFY(program.openedUrls().isEmpty());
}

MAROVINE_TEST_MAIN(TestExitProcess)
#include "tst_exitprocess.moc"
