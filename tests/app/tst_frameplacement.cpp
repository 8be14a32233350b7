// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/frameplacement.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QRect>)
Q_DECLARE_METATYPE(FramePlacement::Desktop)

// The placement rule on its own, for what the window managers do to the frame: the real ones are
// in tst_framedmainwindow.
class TestFramePlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstCorrection_data();
    void firstCorrection();
    void afterPlacement_data();
    void afterPlacement();
    void leavesAnInsistingWindowManagerAlone();
    void restartsAfterRestore();
    void settlesAfterRestore_data();
    void settlesAfterRestore();
};

namespace {

// One monitor 1024 x 768, with a 26-pixel taskbar at the bottom when asked.
FramePlacement::Desktop oneMonitor(int taskbar = 0)
{
    const QRect display(0, 0, 1024, 768);
    const QRect available = display.adjusted(0, 0, 0, -taskbar);
    return { display, available, { available } };
}

// The secondary 1280 x 1024 at the origin, the primary 1920 x 1080 to its right, 120 lower.
FramePlacement::Desktop lowerPrimary()
{
    const QRect primary(1280, 120, 1920, 1080);
    return { primary, primary, { QRect(0, 0, 1280, 1024), primary } };
}

} // namespace

void TestFramePlacement::firstCorrection_data()
{
    QTest::addColumn<FramePlacement::Desktop>("desktop");
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<std::optional<QRect>>("wanted");
    QTest::newRow("already over the display") << oneMonitor() << QRect(0, 0, 1024, 768)
                                              << std::optional<QRect>();
    QTest::newRow("client sized to the display, frame too large")
            << oneMonitor() << QRect(0, 0, 1026, 793)
            << std::optional<QRect>(QRect(0, 0, 1024, 768));
    // IceWM moves a frame taller than its work area up until the caption is off the screen.
    QTest::newRow("pushed up over a taskbar")
            << oneMonitor(26) << QRect(0, -21, 1024, 768)
            << std::optional<QRect>(QRect(0, 0, 1024, 742));
    // mutter and kwin keep the client where it was asked for, the title bar above it on no
    // monitor.
    QTest::newRow("lower primary, title bar above it")
            << lowerPrimary() << QRect(1280, 83, 1920, 1117)
            << std::optional<QRect>(QRect(1280, 120, 1920, 1080));
}

void TestFramePlacement::firstCorrection()
{
    QFETCH(FramePlacement::Desktop, desktop);
    QFETCH(QRect, outer);
    QFETCH(std::optional<QRect>, wanted);
    FramePlacement placement;
    QCOMPARE(placement.correction(outer, desktop), wanted);
}

void TestFramePlacement::afterPlacement_data()
{
    QTest::addColumn<FramePlacement::Desktop>("desktop");
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<std::optional<QRect>>("wanted");
    QTest::newRow("moved by its title bar") << oneMonitor() << QRect(100, 50, 1024, 768)
                                            << std::optional<QRect>();
    QTest::newRow("moved onto the other monitor") << lowerPrimary() << QRect(10, 0, 1920, 1080)
                                                  << std::optional<QRect>();
    QTest::newRow("edge drag") << oneMonitor() << QRect(0, 0, 600, 400)
                               << std::optional<QRect>(QRect(0, 0, 1024, 768));
    QTest::newRow("edge drag after a move") << oneMonitor() << QRect(100, 50, 600, 400)
                                            << std::optional<QRect>(QRect(100, 50, 1024, 768));
    QTest::newRow("caption above its monitor")
            << lowerPrimary() << QRect(1300, 90, 1920, 1080)
            << std::optional<QRect>(QRect(1300, 120, 1920, 1080));
    QTest::newRow("caption above the screen")
            << oneMonitor(26) << QRect(0, -21, 1024, 742)
            << std::optional<QRect>(QRect(0, 0, 1024, 742));
}

void TestFramePlacement::afterPlacement()
{
    QFETCH(FramePlacement::Desktop, desktop);
    QFETCH(QRect, outer);
    QFETCH(std::optional<QRect>, wanted);
    FramePlacement placement;
    QCOMPARE(placement.correction(FramePlacement::area(desktop), desktop), std::nullopt);
    QCOMPARE(placement.correction(outer, desktop), wanted);
}

void TestFramePlacement::leavesAnInsistingWindowManagerAlone()
{
    const FramePlacement::Desktop desktop = oneMonitor();
    const QRect kept(0, 0, 1030, 780);
    FramePlacement placement;
    for (int i = 0; i < FramePlacement::triesInARow; ++i)
        QCOMPARE(placement.correction(kept, desktop), std::optional<QRect>(desktop.display));
    QCOMPARE(placement.correction(kept, desktop), std::nullopt);
    QCOMPARE(placement.correction(kept, desktop), std::nullopt);
}

void TestFramePlacement::restartsAfterRestore()
{
    const FramePlacement::Desktop desktop = oneMonitor();
    FramePlacement placement;
    QCOMPARE(placement.correction(desktop.display, desktop), std::nullopt);
    // xfwm4 restores its own maximize to the size it first gave the window, off the edges.
    const QRect restored(5, 30, 1030, 790);
    placement.restart();
    QCOMPARE(placement.correction(restored, desktop), std::optional<QRect>(desktop.display));
    // A window manager that gives in after a while still gets the whole area back.
    for (int i = 1; i < FramePlacement::triesInARow; ++i)
        QCOMPARE(placement.correction(restored, desktop), std::optional<QRect>(desktop.display));
    placement.restart();
    QCOMPARE(placement.correction(restored, desktop), std::optional<QRect>(desktop.display));
}

void TestFramePlacement::settlesAfterRestore_data()
{
    QTest::addColumn<bool>("settled");
    QTest::addColumn<std::optional<QRect>>("wanted");
    // openbox, slow to apply its restore, puts the frame back a border's width off after it
    // was right once.
    QTest::newRow("moved while settling") << false << std::optional<QRect>(QRect(0, 0, 1024, 768));
    QTest::newRow("moved once settled, by the user") << true << std::optional<QRect>();
}

void TestFramePlacement::settlesAfterRestore()
{
    QFETCH(bool, settled);
    QFETCH(std::optional<QRect>, wanted);
    const FramePlacement::Desktop desktop = oneMonitor();
    FramePlacement placement;
    QCOMPARE(placement.correction(desktop.display, desktop), std::nullopt);
    const std::chrono::milliseconds settling(settled ? 1 : 3600000);
    placement.restart(settling);
    QCOMPARE(placement.correction(QRect(0, 0, 1030, 790), desktop),
             std::optional<QRect>(desktop.display));
    QCOMPARE(placement.correction(desktop.display, desktop), std::nullopt);
    if (settled)
        QTest::qSleep(20);
    QCOMPARE(placement.correction(QRect(1, 1, 1024, 768), desktop), wanted);
    // Right again, it stays where the user puts it once settled.
    if (!settled) {
        QCOMPARE(placement.correction(desktop.display, desktop), std::nullopt);
        placement.restart();
        QCOMPARE(placement.correction(desktop.display, desktop), std::nullopt);
        QCOMPARE(placement.correction(QRect(1, 1, 1024, 768), desktop), std::nullopt);
    }
}

QTEST_GUILESS_MAIN(TestFramePlacement)
#include "tst_frameplacement.moc"
