// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/usagewindow.h"
#include "localserver.h"
#include "marovineprocess.h"
#include "testmain.h"

#include <QHash>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct XWindow
{
    QString id;
    QString name;
    QRect geometry;
};

QString xdotoolOutput(const QStringList &args)
{
    QProcess xdotool;
    xdotool.start(u"xdotool"_s, args);
    xdotool.waitForFinished(10000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

// The program's mapped windows, as the window system has them.
QList<XWindow> visibleWindows(MarovineProcess &program)
{
    QList<XWindow> windows;
    const QStringList ids = program.visibleWindows();
    for (const QString &id : ids) {
        XWindow window { id, xdotoolOutput({ u"getwindowname"_s, id }), {} };
        // "WINDOW=…\nX=…\nY=…\nWIDTH=…\nHEIGHT=…\nSCREEN=…"
        const QStringList shell
                = xdotoolOutput({ u"getwindowgeometry"_s, u"--shell"_s, id }).split(u'\n');
        QHash<QString, int> values;
        for (const QString &line : shell)
            values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
        window.geometry = QRect(values.value(u"X"_s), values.value(u"Y"_s),
                                values.value(u"WIDTH"_s), values.value(u"HEIGHT"_s));
        windows.append(window);
    }
    return windows;
}

// The one window of the program other than the main window, once there is exactly one.
std::optional<XWindow> waitForSecondWindow(MarovineProcess &program, const QString &main)
{
    std::optional<XWindow> found;
    const bool appeared = QTest::qWaitFor(
            [&] {
                QList<XWindow> others;
                const QList<XWindow> all = visibleWindows(program);
                for (const XWindow &window : all) {
                    if (window.id != main)
                        others.append(window);
                }
                if (others.size() == 1)
                    found = others.first();
                return found.has_value();
            },
            20000);
    return appeared ? found : std::nullopt;
}

bool onlyTheMainWindowLeft(MarovineProcess &program, const QString &main)
{
    return QTest::qWaitFor(
            [&] {
                const QList<XWindow> all = visibleWindows(program);
                return all.size() == 1 && all.first().id == main;
            },
            20000);
}

} // namespace

// 退出 in the real program, chosen with real input through its real menus.
class TestExitProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void exitFromTheAboutMenu();
    void usageWindowAndNoticeInTheRealProgram();
};

void TestExitProcess::exitFromTheAboutMenu()
{
    LocalServer server(MarovineProcess::spacePort());
    QVERIFY(server.isListening());
    MarovineProcess::servePlainSpacePage(server);
    MarovineProcess program;
    QVERIFY(program.start());
    QVERIFY2(!program.waitForMainWindow().isEmpty(), "the main window did not appear");
    QVERIFY(program.focusMainWindow());

    // Alt alone puts the menu bar under the keyboard on its first title; Left wraps round to the
    // last one, 关于软件; Down opens it on 使用方法, two more go past 报毒声明 and the separator.
    QVERIFY(program.xdotool({ u"key"_s, u"--delay"_s, u"100"_s, u"alt"_s, u"Left"_s, u"Down"_s,
                              u"Down"_s, u"Down"_s, u"Return"_s }));
    QVERIFY2(program.waitForExit(), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.openedUrls(), QList<QUrl> { MarovineProcess::makerHomeUrl() });
}

void TestExitProcess::usageWindowAndNoticeInTheRealProgram()
{
    LocalServer server(MarovineProcess::spacePort());
    QVERIFY(server.isListening());
    MarovineProcess::servePlainSpacePage(server);
    MarovineProcess program;
    QVERIFY(program.start());
    const QString main = program.waitForMainWindow();
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    QVERIFY(program.focusMainWindow());
    const QList<XWindow> first = visibleWindows(program);
    QCOMPARE(first.size(), 1);
    const QString caption = first.first().name;
    QVERIFY2(caption.startsWith(u"Marovine | "_s + MarovineProcess::makerHomeUrl().toString()),
             qPrintable(caption));

    // 使用方法: the first entry.
    QVERIFY(program.xdotool(
            { u"key"_s, u"--delay"_s, u"100"_s, u"alt"_s, u"Left"_s, u"Down"_s, u"Return"_s }));
    std::optional<XWindow> usage = waitForSecondWindow(program, main);
    QVERIFY2(usage, "no usage window");
    QCOMPARE(usage->name, caption);
    QCOMPARE(usage->geometry.size(), QSize(426, 211));
    const QRect display = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(usage->geometry.topLeft(), UsageWindow::centredPosition(display));
    if (display == QRect(0, 0, 1024, 768))
        QCOMPARE(usage->geometry.topLeft(), QPoint(299, 278));
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY2(onlyTheMainWindowLeft(program, main), "the usage window did not close");

    // 报毒声明: the second.
    QVERIFY(program.xdotool({ u"key"_s, u"--delay"_s, u"100"_s, u"alt"_s, u"Left"_s, u"Down"_s,
                              u"Down"_s, u"Return"_s }));
    std::optional<XWindow> notice = waitForSecondWindow(program, main);
    QVERIFY2(notice, "no notice");
    QVERIFY2(notice->name.startsWith(u"温馨提示:"_s), qPrintable(notice->name));
    QVERIFY(program.xdotool({ u"key"_s, u"Return"_s }));
    QVERIFY2(onlyTheMainWindowLeft(program, main), "the notice was not dismissed");

    // Neither ended the program nor opened anything.
    QCOMPARE(program.process().state(), QProcess::Running);
    QVERIFY(program.openedUrls().isEmpty());
}

MAROVINE_TEST_MAIN(TestExitProcess)
#include "tst_exitprocess.moc"
