// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browser/browserpanel.h"
#include "fakebrowserengine.h"
#include "testmain.h"

#include <QTest>

class TestBrowserPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void createsWithSettingsInOrder_data();
    void createsWithSettingsInOrder();
    void everyAddressIsOneNavigation();
    void nothingNavigatesBeforeCreation();
    void failedCreationLeavesNoEngine();
    void viewCoversPanelAtEverySize_data();
    void viewCoversPanelAtEverySize();
    void focusGoesOnIntoThePage();
};

void TestBrowserPanel::createsWithSettingsInOrder_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("main window's panel")
            << 2 << false << false << QStringLiteral("http://127.0.0.1:1/space.html")
            << QStringList { u"createView"_s, u"setOffline(false)"_s, u"setSilent(false)"_s,
                             u"setTextSize(2)"_s, u"navigate(http://127.0.0.1:1/space.html)"_s };
    QTest::newRow("other settings")
            << 4 << true << true << QStringLiteral("about:blank")
            << QStringList { u"createView"_s, u"setOffline(true)"_s, u"setSilent(true)"_s,
                             u"setTextSize(4)"_s, u"navigate(about:blank)"_s };
    QTest::newRow("empty address navigates nowhere")
            << 0 << false << false << QString()
            << QStringList { u"createView"_s, u"setOffline(false)"_s, u"setSilent(false)"_s,
                             u"setTextSize(0)"_s };
}

void TestBrowserPanel::createsWithSettingsInOrder()
{
    QFETCH(int, fontSize);
    QFETCH(bool, offline);
    QFETCH(bool, silent);
    QFETCH(QString, url);
    QFETCH(QStringList, calls);

    auto log = std::make_shared<FakeBrowserEngine::Log>();
    BrowserPanel panel;
    panel.setFontSize(fontSize);
    panel.setOffline(offline);
    panel.setSilent(silent);
    panel.setUrl(url);
    QVERIFY(panel.create(std::make_unique<FakeBrowserEngine>(log)));
    QVERIFY(panel.isCreated());
    QCOMPARE(log->calls, calls);
    QCOMPARE(panel.url(), url);
}

void TestBrowserPanel::everyAddressIsOneNavigation()
{
    auto log = std::make_shared<FakeBrowserEngine::Log>();
    BrowserPanel panel;
    panel.setUrl(u"http://127.0.0.1:1/first.html"_s);
    QVERIFY(panel.create(std::make_unique<FakeBrowserEngine>(log)));
    log->calls.clear();

    const QString script = u"javascript:window.top.space_addItem(13,9114,0,0,200,600,0);"_s;
    panel.setUrl(script);
    panel.setUrl(script);
    // Still loading the first page: no waiting, no queue, no comparison with the last address.
    panel.setUrl(u"http://127.0.0.1:1/second.html"_s);
    panel.setUrl(QString());
    QCOMPARE(log->calls,
             (QStringList { u"navigate("_s + script + u')', u"navigate("_s + script + u')',
                            u"navigate(http://127.0.0.1:1/second.html)"_s, u"navigate()"_s }));
    QCOMPARE(panel.url(), QString());
}

void TestBrowserPanel::nothingNavigatesBeforeCreation()
{
    auto log = std::make_shared<FakeBrowserEngine::Log>();
    BrowserPanel panel;
    panel.setUrl(u"http://127.0.0.1:1/a.html"_s);
    panel.setUrl(u"http://127.0.0.1:1/b.html"_s);
    QVERIFY(panel.create(std::make_unique<FakeBrowserEngine>(log)));
    QCOMPARE(log->calls.filter(u"navigate"_s),
             QStringList { u"navigate(http://127.0.0.1:1/b.html)"_s });
}

void TestBrowserPanel::failedCreationLeavesNoEngine()
{
    auto log = std::make_shared<FakeBrowserEngine::Log>();
    BrowserPanel panel;
    panel.setUrl(u"http://127.0.0.1:1/a.html"_s);
    QVERIFY(!panel.create(std::make_unique<FakeBrowserEngine>(log, false)));
    QVERIFY(!panel.isCreated());
    QVERIFY(!panel.create(nullptr));
    // The failed engine was released and given nothing to do.
    QCOMPARE(log->calls, (QStringList { u"createView"_s, u"release"_s }));
    panel.setUrl(u"http://127.0.0.1:1/b.html"_s);
    QCOMPARE(log->calls.size(), 2);
}

void TestBrowserPanel::viewCoversPanelAtEverySize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("display less five") << QSize(1019, 763);
    QTest::newRow("larger than the parent") << QSize(3000, 2000);
    QTest::newRow("tiny") << QSize(1, 1);
}

void TestBrowserPanel::viewCoversPanelAtEverySize()
{
    QFETCH(QSize, size);
    auto log = std::make_shared<FakeBrowserEngine::Log>();
    QWidget parent;
    parent.resize(800, 600);
    auto *panel = new BrowserPanel(&parent);
    panel->setGeometry(0, 8, 888, 384);
    QVERIFY(panel->create(std::make_unique<FakeBrowserEngine>(log)));
    QCOMPARE(log->view->geometry(), QRect(0, 0, 888, 384));

    panel->setWidth(size.width());
    QCOMPARE(panel->geometry(), QRect(QPoint(0, 8), QSize(size.width(), 384)));
    panel->setHeight(size.height());
    QCOMPARE(panel->geometry(), QRect(QPoint(0, 8), size));
    QCOMPARE(log->view->geometry(), QRect(QPoint(0, 0), size));
    QCOMPARE(log->viewRect, panel->rect());
}

void TestBrowserPanel::focusGoesOnIntoThePage()
{
    auto log = std::make_shared<FakeBrowserEngine::Log>();
    QWidget window;
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    auto *panel = new BrowserPanel(&window);
    panel->setGeometry(0, 20, 200, 100);
    QVERIFY(panel->create(std::make_unique<FakeBrowserEngine>(log)));
    QCOMPARE(panel->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());

    panel->setFocus(Qt::TabFocusReason);
    QVERIFY(log->viewFocused);
    QTRY_VERIFY(log->view->hasFocus());
}

MAROVINE_TEST_MAIN(TestBrowserPanel)
#include "tst_browserpanel.moc"
