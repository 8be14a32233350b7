// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/mainwindow.h"
#include "browser/browserpanel.h"
#include "catalogue/cataloguemenus.h"
#include "catalogue/decorationcatalogue.h"
#include "defaultbrowserrecorder.h"
#include "fakebrowserengine.h"
#include "menupointer.h"
#include "testmain.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const DecorationCatalogue &catalogue()
{
    return DecorationCatalogue::instance();
}

// What the engine is handed for an item's script: its script part, to run as the user's choice.
QString choiceRun(const QString &itemScript)
{
    const QString scheme = u"javascript:"_s;
    return itemScript.startsWith(scheme)
            ? u"runChoice(%1)"_s.arg(itemScript.sliced(scheme.size()))
            : u"(no item script: %1)"_s.arg(itemScript);
}

} // namespace

class TestCatalogueMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void titlesInOrder();
    void entriesStandForTheirItems();
    void entryHandsItsScript_data();
    void entryHandsItsScript();
    void everyEntryHandsItsOwnScript();
    void sameEntryTwiceSendsTwice();
    void openingTitlesSendsNothing();
    void clickedEntryIsChosen();
    void otherEntriesAreNotCatalogueItems();

private:
    QMenuBar *menuBar() const { return m_window->menuBar(); }
    QAction *entry(int category, int item) const;
    void showWindow();

    DefaultBrowserRecorder m_defaultBrowser;
    std::shared_ptr<FakeBrowserEngine::Log> m_log;
    std::unique_ptr<MainWindow> m_window;
};

void TestCatalogueMenus::init()
{
    failOnAnyWarning();
    m_log = std::make_shared<FakeBrowserEngine::Log>();
    const Settings settings { u"http://127.0.0.1:1/space.html"_s, u"http://127.0.0.1:1/maker"_s };
    m_window = std::make_unique<MainWindow>(settings, FakeBrowserEngine::factory(m_log));
    QVERIFY(m_window->isLoaded());
    // What the window did to start up is not this test's business.
    m_log->calls.clear();
}

void TestCatalogueMenus::cleanup()
{
    m_window.reset();
    m_log.reset();
}

QAction *TestCatalogueMenus::entry(int category, int item) const
{
    return menuBar()->findChild<QAction *>(u"catalogue/%1/%2"_s.arg(category).arg(item));
}

void TestCatalogueMenus::showWindow()
{
    m_window->showOverDisplay();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestCatalogueMenus::titlesInOrder()
{
    const QStringList titles { u"免费空间导航条"_s, u"免费空间播放器"_s, u"免费空间漂浮物"_s,
                               u"免费空间标题栏"_s, u"免费开场动画"_s,   u"免费空间背景"_s,
                               u"免费空间鼠标"_s,   u"免费空间边框"_s,   u"免费空间挂件"_s };

    // On its own, an empty bar gets exactly the nine menus.
    QMenuBar bare;
    buildCatalogueMenus(&bare);
    QStringList bareTitles;
    for (const QAction *title : bare.actions())
        bareTitles.append(title->text());
    QCOMPARE(bareTitles, titles);

    // In the window they come first, and every title opens a menu rather than being a command.
    const QList<QAction *> actions = menuBar()->actions();
    QVERIFY(actions.size() >= titles.size());
    for (int c = 1; c <= titles.size(); ++c) {
        const QAction *title = actions.at(c - 1);
        QCOMPARE(title->text(), titles.at(c - 1));
        QVERIFY(title->menu());
        QCOMPARE(title->menu()->objectName(), u"catalogue/%1"_s.arg(c));
        QCOMPARE(title->menu()->title(), titles.at(c - 1));
        QVERIFY(title->isEnabled());
        QVERIFY(title->isVisible());
        QVERIFY(!title->isCheckable());
        QVERIFY(title->shortcut().isEmpty());
        QCOMPARE(catalogueItemFor(title), nullptr);
    }
    // Whatever follows them holds no entry that could be taken for a catalogue item.
    for (qsizetype t = titles.size(); t < actions.size(); ++t) {
        QVERIFY(!actions.at(t)->menu()->objectName().startsWith(u"catalogue/"));
        for (const QAction *action : actions.at(t)->menu()->actions())
            QCOMPARE(catalogueItemFor(action), nullptr);
    }
}

void TestCatalogueMenus::entriesStandForTheirItems()
{
    const QList<QAction *> titles = menuBar()->actions();
    for (int c = 1; c <= catalogue().count(); ++c) {
        const DecorationCategory &category = *catalogue().category(c);
        const QList<QAction *> entries = titles.at(c - 1)->menu()->actions();
        QCOMPARE(entries.size(), qsizetype(category.count()));
        for (int i = 1; i <= category.count(); ++i) {
            const QAction *action = entries.at(i - 1);
            const DecorationItem *item = category.item(i);
            QCOMPARE(action->text(), item->caption());
            QCOMPARE(action->objectName(), u"catalogue/%1/%2"_s.arg(c).arg(i));
            QCOMPARE(catalogueItemFor(action), item);
            QVERIFY(action->isEnabled());
            QVERIFY(action->isVisible());
            QVERIFY(!action->isSeparator());
            QVERIFY(!action->menu());
            QVERIFY(!action->isCheckable());
            QVERIFY(!action->isChecked());
            QVERIFY(action->shortcuts().isEmpty());
        }
    }
}

void TestCatalogueMenus::entryHandsItsScript_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("script");

    QTest::newRow("犯困导航") << 1 << 1
                              << u"javascript:window.top.space_addItem(13,46737,0,0,100,500,0);"_s;
    QTest::newRow("心爱花藤") << 1 << 2
                              << u"javascript:window.top.space_addItem(13,9114,0,0,200,600,0);"_s;
    QTest::newRow("圆点导航")
            << 1 << 8 << u"javascript:window.top.space_addItem(13,41982,-575,152,550,100,0);"_s;
    QTest::newRow("挂件-12") << 9 << 12
                             << u"javascript:window.top.space_addItem(2,5880,0,0,1,1,0);"_s;
}

void TestCatalogueMenus::entryHandsItsScript()
{
    QFETCH(int, category);
    QFETCH(int, item);
    QFETCH(QString, script);

    QAction *action = entry(category, item);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(m_log->calls, QStringList { choiceRun(script) });
    QCOMPARE(m_window->panel()->url(), script);
}

void TestCatalogueMenus::everyEntryHandsItsOwnScript()
{
    int chosen = 0;
    for (int c = 1; c <= catalogue().count(); ++c) {
        for (int i = 1; i <= catalogue().category(c)->count(); ++i) {
            QAction *action = entry(c, i);
            QVERIFY(action);
            m_log->calls.clear();
            action->trigger();
            QCOMPARE(m_log->calls,
                     QStringList { choiceRun(itemScriptFor(*catalogue().item(c, i))) });
            ++chosen;
        }
    }
    QCOMPARE(chosen, 94);
}

void TestCatalogueMenus::sameEntryTwiceSendsTwice()
{
    QAction *action = entry(3, 12);
    QVERIFY(action);
    const QString call = choiceRun(u"javascript:window.top.space_addItem(5,1097,0,0,1,1,0);"_s);
    action->trigger();
    action->trigger();
    QCOMPARE(m_log->calls, QStringList({ call, call }));
    // Something else in between changes nothing for the next one.
    entry(1, 1)->trigger();
    action->trigger();
    QCOMPARE(m_log->calls.size(), 4);
    QCOMPARE(m_log->calls.last(), call);
}

void TestCatalogueMenus::openingTitlesSendsNothing()
{
    showWindow();
    const QList<QAction *> titles = menuBar()->actions();
    for (int c = 1; c <= catalogue().count(); ++c) {
        QAction *title = titles.at(c - 1);
        QMenu *menu = title->menu();
        const QPoint at = menuBar()->actionGeometry(title).center();
        QTest::mouseClick(menuBar(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(menu->isVisible());
        // Passing over the entries highlights them and chooses none.
        for (QAction *action : menu->actions())
            QTest::mouseMove(menu, menu->actionGeometry(action).center());
        QTRY_COMPARE(menu->activeAction(), menu->actions().last());
        QTest::mouseClick(menuBar(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(!menu->isVisible());
        // The title itself is no command either.
        title->trigger();
    }
    QCOMPARE(m_log->calls, QStringList());
    QCOMPARE(m_window->panel()->url(), u"http://127.0.0.1:1/space.html"_s);
}

void TestCatalogueMenus::clickedEntryIsChosen()
{
    showWindow();
    struct Choice
    {
        int category;
        int item;
    };
    // The shortest menu, and the longest one at its far end.
    for (const Choice choice : { Choice { 4, 2 }, Choice { 3, 24 } }) {
        QAction *title = menuBar()->actions().at(choice.category - 1);
        QMenu *menu = title->menu();
        QTest::mouseClick(menuBar(), Qt::LeftButton, {}, menuBar()->actionGeometry(title).center());
        QTRY_VERIFY(menu->isVisible());
        QAction *action = entry(choice.category, choice.item);
        QVERIFY(menu->actionGeometry(action).isValid());
        m_log->calls.clear();
        QVERIFY2(clickMenuEntry(menu, action), qPrintable(action->text()));
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(m_log->calls,
                 QStringList { choiceRun(
                         itemScriptFor(*catalogue().item(choice.category, choice.item))) });
    }
}

void TestCatalogueMenus::otherEntriesAreNotCatalogueItems()
{
    QCOMPARE(catalogueItemFor(nullptr), nullptr);

    // Whatever else an action carries, only the entries made for items stand for one.
    QAction plain(u"犯困导航"_s);
    QCOMPARE(catalogueItemFor(&plain), nullptr);
    QAction numbered(u"1"_s);
    numbered.setData(1);
    QCOMPARE(catalogueItemFor(&numbered), nullptr);
    QAction positioned(u"1/1"_s);
    positioned.setData(QPoint(1, 1));
    QCOMPARE(catalogueItemFor(&positioned), nullptr);
    QAction named(u"catalogue/1/1"_s);
    named.setObjectName(u"catalogue/1/1"_s);
    QCOMPARE(catalogueItemFor(&named), nullptr);

    // An entry added to a catalogue menu later is reported to the window and does nothing.
    QMenu *menu = menuBar()->actions().first()->menu();
    QAction *stranger = menu->addAction(u"stranger"_s);
    QCOMPARE(catalogueItemFor(stranger), nullptr);
    stranger->trigger();
    QCOMPARE(m_log->calls, QStringList());

    // A copy of an entry's data stands for the same item: the item is in the data, not the
    // action.
    stranger->setData(entry(2, 3)->data());
    QCOMPARE(catalogueItemFor(stranger), catalogue().item(2, 3));
}

MAROVINE_TEST_MAIN(TestCatalogueMenus)

#include "tst_cataloguemenus.moc"
