// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browser/policies/rendererrecovery.h"
#include "browser/policies/repeatguard.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The page's rules that need no renderer: told the events and the time, they answer.
class TestPagePolicies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rendererRecoverySteps_data();
    void rendererRecoverySteps();
    void repeatedQuestionsOfferToStop_data();
    void repeatedQuestionsOfferToStop();
    void stoppingOneAskerLeavesTheOthers();
};

void TestPagePolicies::rendererRecoverySteps_data()
{
    // Events: "loaded <ms>", "died <ms>", "user navigated", "page navigated", "reset"; the steps
    // answered to the deaths in order: R reload, S the stopped page, - nothing.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("steps");

    QTest::newRow("dies soon after every load: three reloads, then the stopped page")
            << QStringList { u"loaded 0"_s, u"died 100"_s, u"loaded 200"_s, u"died 300"_s,
                             u"loaded 400"_s, u"died 500"_s, u"loaded 600"_s, u"died 700"_s }
            << u"RRRS"_s;
    QTest::newRow("dies after being shown a while: reloaded every time")
            << QStringList { u"loaded 0"_s,      u"died 30000"_s, u"loaded 30100"_s,
                             u"died 60100"_s,    u"loaded 60200"_s, u"died 90200"_s,
                             u"loaded 90300"_s,  u"died 120300"_s, u"loaded 120400"_s,
                             u"died 150400"_s }
            << u"RRRRR"_s;
    QTest::newRow("dies before it was ever shown: counts as soon")
            << QStringList { u"died 40000"_s, u"loaded 40100"_s, u"died 40200"_s,
                             u"loaded 40300"_s, u"died 40400"_s, u"loaded 40500"_s,
                             u"died 40600"_s }
            << u"RRRS"_s;
    QTest::newRow("dead again while reloading: the stopped page at once")
            << QStringList { u"loaded 0"_s, u"died 100"_s, u"died 200"_s } << u"RS"_s;
    QTest::newRow("on the stopped page: further deaths and loads change nothing")
            << QStringList { u"loaded 0"_s, u"died 100"_s, u"died 200"_s, u"loaded 300"_s,
                             u"died 400"_s }
            << u"RS-"_s;
    QTest::newRow("the user goes elsewhere: a fresh count")
            << QStringList { u"loaded 0"_s, u"died 100"_s, u"loaded 200"_s, u"died 300"_s,
                             u"loaded 400"_s, u"died 500"_s, u"user navigated"_s,
                             u"loaded 600"_s, u"died 700"_s }
            << u"RRRR"_s;
    QTest::newRow("the page goes elsewhere by itself: the count goes on")
            << QStringList { u"loaded 0"_s, u"died 100"_s, u"loaded 200"_s, u"died 300"_s,
                             u"loaded 400"_s, u"died 500"_s, u"page navigated"_s,
                             u"loaded 600"_s, u"died 700"_s }
            << u"RRRS"_s;
    QTest::newRow("left the stopped page: it recovers again")
            << QStringList { u"loaded 0"_s, u"died 100"_s, u"died 200"_s, u"page navigated"_s,
                             u"loaded 300"_s, u"died 400"_s }
            << u"RSR"_s;
    QTest::newRow("the lost page asked for again: a fresh start")
            << QStringList { u"loaded 0"_s, u"died 100"_s, u"died 200"_s, u"reset"_s,
                             u"loaded 300"_s, u"died 400"_s, u"loaded 500"_s, u"died 600"_s,
                             u"loaded 700"_s, u"died 800"_s, u"loaded 900"_s, u"died 1000"_s }
            << u"RSRRRS"_s;
}

void TestPagePolicies::rendererRecoverySteps()
{
    QFETCH(QStringList, events);
    QFETCH(QString, steps);

    RendererRecovery recovery(30000);
    QString answered;
    for (const QString &event : std::as_const(events)) {
        const QStringList words = event.split(u' ');
        const qint64 at = words.last().toLongLong();
        if (words.first() == u"loaded") {
            recovery.loaded(at);
        } else if (words.first() == u"died") {
            switch (recovery.died(at)) {
            case RendererRecovery::Step::Reload: answered += u'R'; break;
            case RendererRecovery::Step::ShowStopped: answered += u'S'; break;
            case RendererRecovery::Step::Nothing: answered += u'-'; break;
            }
        } else if (event == u"user navigated" || event == u"page navigated") {
            recovery.navigated(words.first() == u"user");
        } else {
            QCOMPARE(event, u"reset"_s);
            recovery.reset();
        }
    }
    QCOMPARE(answered, steps);
}

void TestPagePolicies::repeatedQuestionsOfferToStop_data()
{
    // When the questions come (ms), and which of them offer to stop the rest (O).
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QString>("offers");

    QTest::newRow("three at once: the third offers")
            << QList<qint64> { 0, 10, 20, 30 } << u"--OO"_s;
    QTest::newRow("one every 14 s is still quick") << QList<qint64> { 0, 14000, 28000 } << u"--O"_s;
    QTest::newRow("the first, 30 s back, no longer counts")
            << QList<qint64> { 0, 15000, 30000 } << u"---"_s;
    QTest::newRow("after a long pause it counts again")
            << QList<qint64> { 0, 1, 2, 100000, 100001, 100002 } << u"--O--O"_s;
}

void TestPagePolicies::repeatedQuestionsOfferToStop()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QString, offers);

    RepeatGuard guard;
    QString offered;
    for (qint64 at : std::as_const(times))
        offered += guard.note(at) ? u'O' : u'-';
    QCOMPARE(offered, offers);
}

void TestPagePolicies::stoppingOneAskerLeavesTheOthers()
{
    // Sign-in and a page's boxes are stopped apart, and a site's sign-in may ask again.
    RepeatGuard guard;
    const QString origin = u"http://127.0.0.1:8000"_s;
    guard.stop(origin);
    QVERIFY(guard.stopped(origin));
    QVERIFY(!guard.stopped(RepeatGuard::signIn()));
    QVERIFY(!guard.stopped(u"http://127.0.0.2:8000"_s));
    guard.stop(RepeatGuard::signIn());
    guard.allow(RepeatGuard::signIn());
    QVERIFY(!guard.stopped(RepeatGuard::signIn()));
    QVERIFY(guard.stopped(origin));
}

QTEST_APPLESS_MAIN(TestPagePolicies)
#include "tst_pagepolicies.moc"
