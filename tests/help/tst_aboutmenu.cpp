// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/aboutmenu.h"
#include "help/usagewindow.h"
#include "helpfixture.h"
#include "modalprobe.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts the close requests a window gets.
class CloseCounter : public QObject
{
public:
    int closes = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        return false;
    }
};

} // namespace

class TestAboutMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void lastMenuWithItsEntries();
    void appendedLastToAnyBar();
    void usageEntryWaitsForTheUsageWindow();
    void noticeBox();
    void exitDestroysWithoutCloseRequest_data();
    void exitDestroysWithoutCloseRequest();
    void openingAndLeavingDoesNothing();

private:
    std::unique_ptr<ShownMainWindow> m_main;
};

void TestAboutMenu::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestAboutMenu::init()
{
    failOnAnyWarning();
    m_main = std::make_unique<ShownMainWindow>();
    QVERIFY(m_main->show());
    m_main->log->calls.clear();
}

void TestAboutMenu::cleanup()
{
    m_main.reset();
}

void TestAboutMenu::lastMenuWithItsEntries()
{
    const QList<QAction *> titles = m_main->window->menuBar()->actions();
    QCOMPARE(titles.size(), 10);
    QAction *title = titles.last();
    QCOMPARE(title->text(), u"关于软件"_s);
    QVERIFY(title->isVisible() && title->isEnabled());
    QMenu *menu = title->menu();
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), u"about"_s);

    const QList<QAction *> entries = menu->actions();
    QStringList texts;
    QStringList names;
    for (QAction *entry : entries) {
        texts.append(entry->isSeparator() ? u"-"_s : entry->text());
        names.append(entry->objectName());
        QVERIFY(entry->isVisible());
        QVERIFY(entry->isEnabled());
        QVERIFY(!entry->isCheckable());
        QVERIFY(entry->shortcut().isEmpty());
        QVERIFY(entry->shortcuts().isEmpty());
        QCOMPARE(entry->menu(), nullptr);
    }
    QCOMPARE(texts, (QStringList { u"使用方法"_s, u"报毒声明"_s, u"-"_s, u"退出"_s }));
    QCOMPARE(names,
             (QStringList { u"about/usage"_s, u"about/antivirusNotice"_s, u"about/separator"_s,
                            u"about/exit"_s }));
}

void TestAboutMenu::appendedLastToAnyBar()
{
    QMenuBar bar;
    bar.addMenu(u"first"_s);
    buildAboutMenu(&bar);
    const QList<QAction *> titles = bar.actions();
    QCOMPARE(titles.size(), 2);
    QCOMPARE(titles.last()->text(), u"关于软件"_s);
}

void TestAboutMenu::usageEntryWaitsForTheUsageWindow()
{
    if (!(*m_main).aboutTitleOnTheBar())
        QSKIP("the display is too narrow for the ten menu titles");
    QAction *usage = m_main->window->menuBar()->findChild<QAction *>(u"about/usage"_s);
    QVERIFY(usage);
    bool returned = false;
    for (int opening = 1; opening <= 2; ++opening) {
        QString title;
        bool isUsageWindow = false;
        bool returnedWhileOpen = true;
        ModalProbe probe([&](QWidget *modal) {
            isUsageWindow = qobject_cast<UsageWindow *>(modal) != nullptr;
            title = modal->windowTitle();
            returnedWhileOpen = returned;
            QVERIFY(QTest::qWaitForWindowActive(modal));
            QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
        });
        returned = false;
        QMenu *menu = m_main->openAboutMenu();
        QVERIFY(menu);
        QVERIFY(ShownMainWindow::clickEntry(menu, u"about/usage"_s));
        returned = true;
        QVERIFY(probe.ran());
        QVERIFY2(isUsageWindow, qPrintable(u"opening %1"_s.arg(opening)));
        QVERIFY(!returnedWhileOpen);
        QCOMPARE(title, m_main->window->windowTitle());
    }
    QVERIFY(m_main->window->isVisible());
    QVERIFY(m_main->defaultBrowser.opened().isEmpty());
}

void TestAboutMenu::noticeBox()
{
    if (!(*m_main).aboutTitleOnTheBar())
        QSKIP("the display is too narrow for the ten menu titles");
    const QString text
            = u"此工具使用Quillet编写，被杀毒软件误杀的几率也是最高的，软件绝对无捆绑恶意插件病毒之类的，大家可以放心使用，使用前建议把杀毒软件退出，使用完了再打开杀毒软件即可。如果不放心我真诚的建议您不要使用，免费发布作品不是为了让大家骂的。"_s;
    QCOMPARE(antivirusNoticeText(), text);
    QCOMPARE(antivirusNoticeTitle(), u"温馨提示:"_s);

    QString title;
    QString shownText;
    Qt::TextFormat format = Qt::RichText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    bool hasOwner = true;
    Qt::WindowModality modality = Qt::NonModal;
    bool popupWhileShown = true;
    bool mainStillShown = false;
    bool dismissed = false;
    ModalProbe probe([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowActive(box));
        title = box->windowTitle();
        shownText = box->text();
        format = box->textFormat();
        icon = box->icon();
        const QList<QAbstractButton *> all = box->buttons();
        for (QAbstractButton *button : all)
            buttons.append(box->standardButton(button));
        hasOwner = box->parent() != nullptr;
        modality = box->windowModality();

        m_main->clickAboutTitle();
        popupWhileShown = QApplication::activePopupWidget() != nullptr;
        QTest::keyClick(m_main->window->windowHandle(), Qt::Key_Escape);
        mainStillShown = m_main->window->isVisible();

        QAbstractButton *ok = box->button(QMessageBox::Ok);
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        dismissed = !box->isVisible();
    });
    QMenu *menu = m_main->openAboutMenu();
    QVERIFY(menu);
    QVERIFY(ShownMainWindow::clickEntry(menu, u"about/antivirusNotice"_s));
    QVERIFY(probe.ran());

    QCOMPARE(title, u"温馨提示:"_s);
    QCOMPARE(shownText, text);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(buttons, QList<QMessageBox::StandardButton> { QMessageBox::Ok });
    QVERIFY(!hasOwner);
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY(!popupWhileShown);
    QVERIFY(mainStillShown);
    QVERIFY(dismissed);

    // Dismissed, it leaves everything as it was.
    QVERIFY(m_main->window->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(m_main->log->calls.isEmpty());
    QVERIFY(m_main->defaultBrowser.opened().isEmpty());
}

void TestAboutMenu::exitDestroysWithoutCloseRequest_data()
{
    QTest::addColumn<bool>("byClick");
    QTest::newRow("clicked in the drop-down") << true;
    QTest::newRow("triggered") << false;
}

void TestAboutMenu::exitDestroysWithoutCloseRequest()
{
    QFETCH(bool, byClick);

    const QPointer<MainWindow> window = m_main->window;
    CloseCounter closeRequests;
    window->installEventFilter(&closeRequests);
    QMenu *menu = m_main->aboutTitle()->menu();
    QAction *exit = menu->findChild<QAction *>(u"about/exit"_s);
    QVERIFY(exit);
    // Connected after the entry's own action and the window's dispatch: these run once both
    // have returned, while the menu command is still being handled.
    bool aliveAfterAction = false;
    bool aliveAfterCommand = false;
    connect(exit, &QAction::triggered, this, [&] { aliveAfterAction = !window.isNull(); });
    connect(menu, &QMenu::triggered, this, [&] { aliveAfterCommand = !window.isNull(); });

    if (byClick) {
        if (!m_main->aboutTitleOnTheBar())
            QSKIP("the display is too narrow for the ten menu titles");
        QVERIFY(m_main->openAboutMenu());
        // The click is handled, events after it included, before this returns.
        QVERIFY(ShownMainWindow::clickEntry(menu, u"about/exit"_s));
    } else {
        exit->trigger();
        QVERIFY(window);
    }
    QVERIFY(aliveAfterAction);
    QVERIFY(aliveAfterCommand);

    QTRY_VERIFY(window.isNull());
    QCOMPARE(closeRequests.closes, 0);
    QCOMPARE(m_main->defaultBrowser.opened(),
             QList<QUrl> { QUrl(ShownMainWindow::settings().makerHomePage) });
}

void TestAboutMenu::openingAndLeavingDoesNothing()
{
    if (!(*m_main).aboutTitleOnTheBar())
        QSKIP("the display is too narrow for the ten menu titles");
    QMenu *menu = m_main->openAboutMenu();
    QVERIFY(menu);
    QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
    m_main->clickAboutTitle();
    QTRY_VERIFY(menu->isVisible());
    m_main->clickAboutTitle();
    QTRY_VERIFY(!menu->isVisible());

    QVERIFY(m_main->window->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(m_main->log->calls.isEmpty());
    QVERIFY(m_main->defaultBrowser.opened().isEmpty());
}

MAROVINE_TEST_MAIN(TestAboutMenu)
#include "tst_aboutmenu.moc"
