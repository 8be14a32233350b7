// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/mainwindow.h"
#include "app/settings.h"
#include "app/sitecorner.h"
#include "app/startup.h"
#include "browser/browserpanel.h"
#include "common/windowsframe.h"
#include "defaultbrowserrecorder.h"
#include "fakebrowserengine.h"
#include "testmain.h"

#include <QAccessible>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const Settings settings { u"http://127.0.0.1:1/space.html"_s, u"https://maker.example.org/"_s };

QSize displaySize()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

// The window's outer rectangle as the placement rule names it: on Windows the window rectangle,
// which counts the invisible borders that Qt's frame leaves out; elsewhere Qt's frame.
QRect outerRect(const QWidget &window)
{
    if (WindowsFrame::isAvailable())
        return WindowsFrame::outerGeometry(window.windowHandle()).value_or(QRect());
    return window.frameGeometry();
}

// Counts the events of one type a widget receives.
class EventCounter : public QObject
{
public:
    EventCounter(QObject *target, QEvent::Type type) : m_type(type)
    {
        target->installEventFilter(this);
    }
    int count = 0;
    QList<int> keys;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type) {
            ++count;
            if (m_type == QEvent::KeyPress)
                keys.append(static_cast<QKeyEvent *>(event)->key());
        }
        return false;
    }

private:
    QEvent::Type m_type;
};

// Titles of the bar drawn in the highlight colour, from a picture of the bar as it is on screen.
QList<int> highlightedTitles(QMenuBar *bar)
{
    const QImage picture = bar->grab().toImage();
    const QRgb highlight = bar->palette().color(QPalette::Highlight).rgb();
    const qreal ratio = picture.devicePixelRatio();
    QList<int> titles;
    const QList<QAction *> actions = bar->actions();
    for (int index = 0; index < actions.size(); ++index) {
        const QRect rect = bar->actionGeometry(actions.at(index));
        int lit = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                lit += picture.pixel(QPoint(x, y) * ratio) == highlight;
        }
        // Most of the title's box: its text is drawn over the highlight.
        if (lit > rect.width() * rect.height() / 2)
            titles.append(index);
    }
    return titles;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_browser.reset(); }

    void createdHiddenAndLaidOut();
    void placedOverTheWholeDisplay();
    void panelKeepsItsSizeOnMaximizeAndRestore();
    void keyRule_data();
    void keyRule();
    void escapeInTheMenuBarLeavesTheMenus();
    void cornerShowsTheSite_data();
    void cornerShowsTheSite();
    void cornerLeavesTheTitlesAlone();
    void keyboardModeShowsTheCurrentTitle();
    void keyboardComesBackWhenThePageWidgetWent();
    void overflowMenuBacksOutLikeATitle();
    void copiesOfAltLeaveTheMenuBarUnderTheKeyboard_data();
    void copiesOfAltLeaveTheMenuBarUnderTheKeyboard();
    void everyTitleFitsTheMenuBar_data();
    void everyTitleFitsTheMenuBar();
    void everyClosePathOpensMakerPageOnce_data();
    void everyClosePathOpensMakerPageOnce();
    void scheduleDestroyReturnsFirst();
    void runEndsWithZeroWhenTheWindowGoes();
    void engineFailureEndsWithMinusOne();

private:
    // A main window over the display, active, with the keyboard in the page (the fake engine's
    // view).
    void showWithThePageFocused(QPointer<MainWindow> &window);

    // Fresh for every test: what the fake engine was told, and what went to the default browser.
    std::shared_ptr<FakeBrowserEngine::Log> m_log;
    std::unique_ptr<DefaultBrowserRecorder> m_browser;
};

void TestMainWindow::showWithThePageFocused(QPointer<MainWindow> &window)
{
    window = new MainWindow(settings, FakeBrowserEngine::factory(m_log));
    window->showOverDisplay();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->panel()->setFocus();
    QTRY_VERIFY(m_log->view->hasFocus());
}

void TestMainWindow::init()
{
    failOnAnyWarning();
    m_log = std::make_shared<FakeBrowserEngine::Log>();
    m_browser = std::make_unique<DefaultBrowserRecorder>();
}

void TestMainWindow::createdHiddenAndLaidOut()
{
    MainWindow window(settings, FakeBrowserEngine::factory(m_log));
    QVERIFY(window.isLoaded());
    QVERIFY(!window.isVisible());
    QCOMPARE(window.geometry(), QRect(50, 50, 892, 444));
    QCOMPARE(window.windowTitle(), u"Marovine | https://maker.example.org/"_s);
    QVERIFY(window.menuBar());

    BrowserPanel *panel = window.panel();
    QCOMPARE(panel->objectName(), u"浏览器"_s);
    QCOMPARE(panel->parentWidget(), window.centralWidget());
    // Sized by the created handler before the first show: the display less five each way.
    QCOMPARE(panel->geometry(), QRect(QPoint(0, 8), displaySize() - QSize(5, 5)));
    QCOMPARE(m_log->viewRect, QRect(QPoint(0, 0), displaySize() - QSize(5, 5)));
    QCOMPARE(m_log->calls.filter(u"navigate"_s),
             QStringList { u"navigate(http://127.0.0.1:1/space.html)"_s });
    QCOMPARE(window.centralWidget()->palette().color(QPalette::Window),
             window.palette().color(QPalette::Button));
    QVERIFY(window.centralWidget()->autoFillBackground());
    QVERIFY(!window.windowIcon().isNull());
}

void TestMainWindow::placedOverTheWholeDisplay()
{
    MainWindow window(settings, FakeBrowserEngine::factory(m_log));
    window.showOverDisplay();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(outerRect(window), QRect(QPoint(0, 0), displaySize()));
    QCOMPARE(window.windowState(), Qt::WindowNoState);
    QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);

    // The panel runs past the client area and is clipped there.
    BrowserPanel *panel = window.panel();
    QCOMPARE(panel->size(), displaySize() - QSize(5, 5));
    QVERIFY(panel->geometry().bottom() > window.centralWidget()->rect().bottom());
    QCOMPARE(window.centralWidget()->childrenRect().top(), 8);
}

void TestMainWindow::panelKeepsItsSizeOnMaximizeAndRestore()
{
    MainWindow window(settings, FakeBrowserEngine::factory(m_log));
    window.showOverDisplay();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize panelSize = window.panel()->size();

    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    QCOMPARE(window.panel()->size(), panelSize);
    window.showNormal();
    QTRY_VERIFY(!window.isMaximized());
    QTRY_COMPARE(outerRect(window), QRect(QPoint(0, 0), displaySize()));
    QCOMPARE(window.panel()->size(), panelSize);

    // An edge drag is undone; a move by the title bar is not.
    window.resize(600, 400);
    QTRY_COMPARE(outerRect(window).size(), displaySize());
    window.move(30, 20);
    QTRY_COMPARE(window.frameGeometry().topLeft(), QPoint(30, 20));
    QCOMPARE(outerRect(window).size(), displaySize());
}

void TestMainWindow::keyRule_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<bool>("closes");
    // What the window does with it instead: the engine's command, or "menu bar".
    QTest::addColumn<QString>("does");

    // Tab and Shift+Tab are the page's, which steps through its fields, links and buttons.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << true << false
                         << QString();
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                               << true << false << QString();
    QTest::newRow("Shift+Tab as Tab")
            << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << false
            << QString();
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier)
                              << true << false << QString();
    QTest::newRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false << true
                         << QString();
    QTest::newRow("Shift+Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                               << true << false << QString();
    QTest::newRow("Ctrl+Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ControlModifier)
                              << true << false << QString();
    QTest::newRow("Esc on the keypad")
            << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << true
            << QString();
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true << false
                           << QString();
    QTest::newRow("F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers() << true << false << QString();
    QTest::newRow("letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << true << false
                            << QString();
    QTest::newRow("arrow") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << true << false
                           << QString();
    QTest::newRow("context-menu key")
            << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << true << false << QString();
    QTest::newRow("page's access key") << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::AltModifier)
                                       << true << false << QString();
    // A browser's keys go to the page in the panel as commands, not as keys; which key is which
    // command is tst_browserkeys'.
    QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers() << false << false
                        << u"run(Reload)"_s;
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier)
                              << false << false << u"run(Back)"_s;
    QTest::newRow("F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers() << false << false
                         << u"menu bar"_s;
    // Back among Windows' own keys, but the page's, where it deletes what was typed.
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << true << false
                               << QString();
}

void TestMainWindow::keyRule()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, delivered);
    QFETCH(bool, closes);
    QFETCH(QString, does);

    QPointer<MainWindow> window;
    showWithThePageFocused(window);
    if (QTest::currentTestFailed())
        return;
    // The fake engine's view stands for the page: the key is aimed at it.
    QWidget *page = m_log->view;
    EventCounter pageKeys(page, QEvent::KeyPress);

    QTest::keyClick(page, Qt::Key(key), modifiers);
    QCOMPARE(pageKeys.keys.contains(key), delivered);
    if (closes) {
        QTRY_VERIFY(window.isNull());
        QCOMPARE(m_browser->opened(), QList<QUrl> { QUrl(settings.makerHomePage) });
        return;
    }
    QCOMPARE(m_log->calls.filter(u"run("_s),
             does.startsWith(u"run("_s) ? QStringList { does } : QStringList());
    if (does == u"menu bar"_s) {
        // As after Alt: the bar has the keyboard, and Esc gives it back to the page.
        QTRY_VERIFY(window->menuBar()->hasFocus());
        QTest::keyClick(window->menuBar(), Qt::Key_Escape);
        QTRY_VERIFY(page->hasFocus());
    }
    QVERIFY(page->hasFocus());
    QCoreApplication::processEvents();
    QVERIFY(window);
    QVERIFY(m_browser->opened().isEmpty());
    delete window.data();
}

void TestMainWindow::cornerShowsTheSite_data()
{
    // What the engine reports: the address shown, and the origin of an about:blank document.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("site");
    QTest::newRow("https: the host alone")
            << u"https://user.qzone.qq.com/123?x=1"_s << QString() << u"user.qzone.qq.com"_s;
    QTest::newRow("http: the scheme too")
            << u"http://evil.example/"_s << QString() << u"http://evil.example"_s;
    QTest::newRow("a port")
            << u"http://127.0.0.1:8080/a.html"_s << QString() << u"http://127.0.0.1:8080"_s;
    QTest::newRow("https with a port")
            << u"https://qzone.qq.com:8443/"_s << QString() << u"qzone.qq.com:8443"_s;
    QTest::newRow("a user name that reads as a host")
            << u"https://qzone.qq.com:pw@evil.example/"_s << QString() << u"evil.example"_s;
    QTest::newRow("no host") << u"data:text/html,<p>x"_s << QString() << u"data:"_s;
    QTest::newRow("blank") << u"about:blank"_s << QString() << u"about:blank"_s;
    QTest::newRow("blank with a fragment of a page's choosing, origin not known yet")
            << u"about:blank#qzone.qq.com"_s << QString() << u"about:blank"_s;
    QTest::newRow("blank written by a page: that page's site")
            << u"about:blank#qzone.qq.com"_s << u"http://127.0.0.2:8080"_s
            << u"http://127.0.0.2:8080"_s;
    QTest::newRow("blob: the origin inside")
            << u"blob:https://user.qzone.qq.com/5d1e-77"_s << QString()
            << u"blob:https://user.qzone.qq.com"_s;
    QTest::newRow("blob: of an ad on another host")
            << u"blob:http://127.0.0.2:8080/5d1e-77#qzone.qq.com"_s << QString()
            << u"blob:http://127.0.0.2:8080"_s;
    QTest::newRow("blob: of an opaque origin") << u"blob:null/5d1e-77"_s << QString()
                                               << u"blob:null"_s;
    QTest::newRow("a look-alike host in its ASCII form")
            << u"https://xn--80ak6aa92e.com/"_s << QString() << u"xn--80ak6aa92e.com"_s;
}

void TestMainWindow::cornerShowsTheSite()
{
    QFETCH(QString, address);
    QFETCH(QString, origin);
    QFETCH(QString, site);
    MainWindow window(settings, FakeBrowserEngine::factory(m_log));
    // Before the engine says anything: where the panel was sent.
    QCOMPARE(window.siteCorner()->site(), u"http://127.0.0.1:1"_s);
    emit m_log->engine->addressChanged(QUrl(address), QUrl(origin));
    QCOMPARE(window.siteCorner()->site(), site);
    // Read-only, out of the focus chain, and read by a screen reader as it stands: in the
    // window's tree (a menu bar shows assistive technology only its titles), and in the name
    // a screen reader gives the window whenever the user comes back to it.
    QCOMPARE(window.siteCorner()->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window.siteCorner());
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), site);
    QVERIFY(accessible->state().readOnly || accessible->role() == QAccessible::StaticText);
    QAccessibleInterface *top = QAccessible::queryAccessibleInterface(&window);
    QVERIFY(top);
    QCOMPARE(accessible->parent(), top);
    QVERIFY(top->indexOfChild(accessible) >= 0);
    QCOMPARE(top->text(QAccessible::Name),
             u"Marovine | https://maker.example.org/ – 网站 "_s + site);
    // The caption stays the program's.
    QCOMPARE(window.windowTitle(), u"Marovine | https://maker.example.org/"_s);
}

void TestMainWindow::cornerLeavesTheTitlesAlone()
{
    MainWindow window(settings, FakeBrowserEngine::factory(m_log));
    window.showOverDisplay();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMenuBar *bar = window.menuBar();
    SiteCorner *corner = window.siteCorner();
    const auto titles = [bar] {
        QList<QRect> rects;
        const QList<QAction *> actions = bar->actions();
        for (QAction *action : actions)
            rects.append(bar->actionGeometry(action));
        return rects;
    };
    emit m_log->engine->addressChanged(QUrl(u"https://a.example/"_s));
    QTRY_VERIFY(corner->isVisible() && corner->width() > 0);
    const bool ownLine = corner->onLineOfItsOwn();
    const QList<QRect> before = titles();
    const int barHeight = bar->height();
    const QRect panel = window.panel()->geometry();

    // A host as long as a host can be: the corner elides it, the titles stay where they were.
    const QString label = QString(60, u'x');
    const QString longHost = QStringList { label, label, label, label }.join(u'.') + u".example"_s;
    emit m_log->engine->addressChanged(QUrl(u"https://"_s + longHost + u"/"_s));
    QCOMPARE(corner->site(), longHost);
    QCOMPARE(corner->onLineOfItsOwn(), ownLine);
    QTRY_COMPARE(titles(), before);
    QCOMPARE(bar->height(), barHeight);
    QCOMPARE(window.panel()->geometry(), panel);
    const auto *overflow = bar->findChild<QWidget *>(u"qt_menubar_ext_button"_s);
    QVERIFY(!overflow || !overflow->isVisible());
    for (const QRect &title : before) {
        QVERIFY(!title.isEmpty());
        QVERIFY(title.right() < corner->geometry().left());
    }
    QVERIFY(corner->geometry().right() < bar->width());
    QVERIFY(corner->width() < corner->fontMetrics().horizontalAdvance(longHost));
}

void TestMainWindow::escapeInTheMenuBarLeavesTheMenus()
{
    QPointer<MainWindow> window;
    showWithThePageFocused(window);
    if (QTest::currentTestFailed())
        return;

    // Alt alone puts the menu bar under the keyboard; Esc gives the keyboard back to the page.
    // (The bar takes an Alt the window system delivers, as a user's key comes.)
    QTest::keyClick(window->windowHandle(), Qt::Key_Alt);
    QTRY_VERIFY(window->menuBar()->hasFocus());
    QTest::keyClick(window->menuBar(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(window);
    QVERIFY(m_browser->opened().isEmpty());
    QTRY_VERIFY(m_log->view->hasFocus());

    // From there on Esc is the window's again.
    QTest::keyClick(m_log->view, Qt::Key_Escape);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(m_browser->opened().size(), 1);
}

void TestMainWindow::keyboardModeShowsTheCurrentTitle()
{
    QPointer<MainWindow> window;
    showWithThePageFocused(window);
    if (QTest::currentTestFailed())
        return;
    QMenuBar *bar = window->menuBar();
    const int last = int(bar->actions().size()) - 1;
    QCOMPARE(highlightedTitles(bar), QList<int>());

    QTest::keyClick(window->windowHandle(), Qt::Key_Alt);
    QTRY_VERIFY(bar->hasFocus());
    QTRY_COMPARE(highlightedTitles(bar), QList<int> { 0 });
    QTest::keyClick(bar, Qt::Key_Right);
    QTRY_COMPARE(highlightedTitles(bar), QList<int> { 1 });
    QTest::keyClick(bar, Qt::Key_Left);
    QTest::keyClick(bar, Qt::Key_Left);
    QTRY_COMPARE(highlightedTitles(bar), QList<int> { last });

    // Into the menu and back out with Esc: the bar is under the keyboard again, on that title.
    QTest::keyClick(bar, Qt::Key_Down);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(bar->hasFocus());
    QTRY_COMPARE(highlightedTitles(bar), QList<int> { last });

    // Leaving the bar takes the highlight with it.
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_VERIFY(m_log->view->hasFocus());
    QTRY_COMPARE(highlightedTitles(bar), QList<int>());
    QVERIFY(window);
    delete window.data();
}

void TestMainWindow::keyboardComesBackWhenThePageWidgetWent()
{
    QPointer<MainWindow> window;
    showWithThePageFocused(window);
    if (QTest::currentTestFailed())
        return;
    QMenuBar *bar = window->menuBar();
    // The engine's own widget inside its view, which has the keyboard; it goes with the renderer.
    auto *rendered = new QWidget(m_log->view);
    rendered->setFocusPolicy(Qt::StrongFocus);
    rendered->show();
    rendered->setFocus();
    QTRY_VERIFY(rendered->hasFocus());

    QTest::keyClick(window->windowHandle(), Qt::Key_Alt);
    QTRY_VERIFY(bar->hasFocus());
    delete rendered;
    QTest::keyClick(bar, Qt::Key_Down);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(m_log->calls.last().startsWith(u"runChoice(window.top.space_addItem("_s));

    // The keyboard is the page's again, not the bar's with no title, and Esc closes.
    QTRY_VERIFY(m_log->view->hasFocus());
    QVERIFY(!bar->activeAction());
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(m_browser->opened().size(), 1);
}

void TestMainWindow::overflowMenuBacksOutLikeATitle()
{
    QPointer<MainWindow> window;
    showWithThePageFocused(window);
    if (QTest::currentTestFailed())
        return;
    QMenuBar *bar = window->menuBar();
    // Titles twice as large as the bar has room for at this width: the last go into the "»".
    QFont large = bar->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    bar->setFont(large);
    auto *overflow = bar->findChild<QToolButton *>(u"qt_menubar_ext_button"_s);
    QTRY_VERIFY(overflow && overflow->isVisible());

    // The "»" opens its menu from the mouse, in a loop of its own; Esc closes it from there.
    bool escaped = false;
    QTimer escape;
    connect(&escape, &QTimer::timeout, this, [&] {
        if (QWidget *popup = QApplication::activePopupWidget(); popup && !escaped) {
            QCOMPARE(popup, overflow->menu());
            escaped = true;
            QTest::keyClick(popup, Qt::Key_Escape);
        }
    });
    escape.start(50);
    QTest::mouseClick(overflow, Qt::LeftButton);
    QTRY_VERIFY(escaped);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    escape.stop();

    // As after a title's menu: the bar is under the keyboard, the next Esc gives the keyboard
    // back to the page, and only the one after closes the window.
    QTRY_VERIFY(bar->hasFocus());
    QCOMPARE(bar->activeAction(), bar->actions().constFirst());
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(m_log->view->hasFocus());
    QVERIFY(window);
    QVERIFY(m_browser->opened().isEmpty());
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(m_browser->opened().size(), 1);
}

void TestMainWindow::copiesOfAltLeaveTheMenuBarUnderTheKeyboard_data()
{
    // What reaches the window again of an Alt it has had: the screen reader bridge holds each
    // key until the screen reader lets it through, then posts a copy to the window; the engine
    // hands a key the page did not use to the panel. Either may come after the release.
    QTest::addColumn<QString>("copy");
    QTest::addColumn<bool>("staysInTheBar");
    QTest::newRow("screen reader's copy") << u"screen reader"_s << true;
    QTest::newRow("page's unhandled key, then the screen reader's release") << u"page"_s << true;
    // A second Alt of the user's own still leaves the bar.
    QTest::newRow("another Alt") << u"another"_s << false;
}

void TestMainWindow::copiesOfAltLeaveTheMenuBarUnderTheKeyboard()
{
    QFETCH(QString, copy);
    QFETCH(bool, staysInTheBar);
    QPointer<MainWindow> window;
    showWithThePageFocused(window);
    if (QTest::currentTestFailed())
        return;
    QMenuBar *bar = window->menuBar();
    QWindow *handle = window->windowHandle();

    // From the window system, as every key a user presses comes.
    QTest::keyClick(handle, Qt::Key_Alt);
    QTRY_VERIFY(bar->hasFocus());
    QCOMPARE(bar->activeAction(), bar->actions().constFirst());

    // The bridge copies a key from what it reports, and Alt itself reports the Alt modifier
    // the other way round from what it holds (down on the press, up on the release): the copy
    // of the press reads as a fresh Alt to the menu bar.
    const auto bridgeCopy = [](QEvent::Type type) {
        const QKeyEvent key(type, Qt::Key_Alt,
                            type == QEvent::KeyPress ? Qt::NoModifier : Qt::AltModifier);
        return new QKeyEvent(type, key.key(), key.modifiers());
    };
    if (copy == u"screen reader"_s) {
        QCoreApplication::postEvent(handle, bridgeCopy(QEvent::KeyPress));
        QCoreApplication::postEvent(handle, bridgeCopy(QEvent::KeyRelease));
    } else if (copy == u"page"_s) {
        // The engine had the screen reader's copy of the press, and gives it back to the panel.
        std::unique_ptr<QKeyEvent> press(bridgeCopy(QEvent::KeyPress));
        QCoreApplication::sendEvent(window->panel(), press.get());
        QCoreApplication::postEvent(handle, bridgeCopy(QEvent::KeyRelease));
    } else {
        QTest::keyClick(handle, Qt::Key_Alt);
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    if (!staysInTheBar) {
        QTRY_VERIFY(m_log->view->hasFocus());
        QVERIFY(!bar->activeAction());
        delete window.data();
        return;
    }
    QVERIFY(bar->hasFocus());
    QCOMPARE(bar->activeAction(), bar->actions().constFirst());
    // And Down opens that title's menu.
    QTest::keyClick(handle, Qt::Key_Down);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget(), bar->actions().constFirst()->menu());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    delete window.data();
}

void TestMainWindow::everyTitleFitsTheMenuBar_data()
{
    // The window's width in Qt's pixels: the screen's width over the scale (a text size of 1.5
    // times, from Xft.dpi 144 or QT_SCALE_FACTOR, is a scale of 1.5 to Qt), less a window
    // manager's frame.
    QTest::addColumn<int>("width");
    QTest::newRow("1280 px at 1.5") << int(1280 / 1.5) - 10;
    QTest::newRow("1024 px at 1") << 1024 - 10;
}

void TestMainWindow::everyTitleFitsTheMenuBar()
{
    QFETCH(int, width);
    MainWindow window(settings, FakeBrowserEngine::factory(m_log));
    window.resize(width, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMenuBar *bar = window.menuBar();
    QTRY_COMPARE(bar->width(), width);
    const QList<QAction *> titles = bar->actions();
    QCOMPARE(titles.size(), 10);
    for (QAction *title : titles) {
        const QRect rect = bar->actionGeometry(title);
        QVERIFY2(!rect.isEmpty() && bar->rect().contains(rect), qPrintable(title->text()));
        // The caption whole, not cut short.
        QVERIFY(bar->fontMetrics().horizontalAdvance(title->text()) <= rect.width());
    }
    // Nothing in the overflow.
    const QList<QToolButton *> buttons = bar->findChildren<QToolButton *>();
    for (const QToolButton *button : buttons)
        QVERIFY(!button->isVisible());

    // And the site shows beside them or under them, shortened with its own domain whole: a
    // host that begins with another site's name shows the end that is its own.
    const QString label(50, u'x');
    const QString host = u"qzone.qq.com."_s + QStringList { label, label, label }.join(u'.')
            + u".evil.example"_s;
    emit m_log->engine->addressChanged(QUrl(u"https://"_s + host + u"/"_s));
    SiteCorner *corner = window.siteCorner();
    QTRY_VERIFY(corner->isVisible());
    const QString shown = corner->shownSite();
    QVERIFY2(shown.endsWith(u".evil.example"_s) && !shown.startsWith(u"qzone"_s),
             qPrintable(shown));
    QVERIFY(corner->fontMetrics().horizontalAdvance(shown) <= corner->contentsRect().width());
    QVERIFY(window.rect().contains(corner->geometry()));
    for (QAction *title : titles)
        QVERIFY(!corner->geometry().intersects(bar->actionGeometry(title)));
    // Drawn: the corner holds the text's pixels, and the page stays below the bar.
    const QImage drawn = window.grab(corner->geometry()).toImage();
    const QRgb background = drawn.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            ink += drawn.pixel(x, y) != background;
    }
    QVERIFY2(ink > 50, qPrintable(QString::number(ink)));
    QTRY_VERIFY(window.panel()->mapTo(&window, QPoint(0, 0)).y() >= bar->geometry().bottom());
    QVERIFY(corner->geometry().bottom() <= bar->geometry().bottom());
}

void TestMainWindow::everyClosePathOpensMakerPageOnce_data()
{
    // closeRequests: the close requests the window sees when the page lets it go (one of the
    // user's, which asks the page, and the window's own once the page agrees); asks: the page is
    // asked first; stay: its answer, where it is asked.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("closeRequests");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("stay");
    QTest::newRow("close request") << u"close"_s << 2 << true << false;
    QTest::newRow("close request, the user stays") << u"close"_s << 1 << true << true;
    QTest::newRow("Esc") << u"esc"_s << 2 << true << false;
    QTest::newRow("Esc, the user stays") << u"esc"_s << 1 << true << true;
    QTest::newRow("退出") << u"scheduleDestroy"_s << 0 << true << false;
    QTest::newRow("退出, the user stays") << u"scheduleDestroy"_s << 0 << true << true;
    QTest::newRow("end of the session") << u"delete"_s << 0 << false << false;
}

void TestMainWindow::everyClosePathOpensMakerPageOnce()
{
    QFETCH(QString, path);
    QFETCH(int, closeRequests);
    QFETCH(bool, asks);
    QFETCH(bool, stay);

    m_log->pageLetsGo = !stay;
    QPointer<MainWindow> window = new MainWindow(settings, FakeBrowserEngine::factory(m_log));
    window->showOverDisplay();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    EventCounter closes(window, QEvent::Close);

    if (path == u"close")
        window->close();
    else if (path == u"esc")
        QTest::keyClick(window, Qt::Key_Escape);
    else if (path == u"scheduleDestroy")
        window->scheduleDestroy();
    else
        delete window.data();
    QCOMPARE(m_log->calls.contains(u"requestClose"_s), asks);
    if (stay) {
        // The page answers later (the fake from the event loop); the window is still there after.
        QTest::qWait(100);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(m_browser->opened().isEmpty());
        QCOMPARE(closes.count, closeRequests);
        delete window.data();
        return;
    }
    QTRY_VERIFY(window.isNull());
    QCOMPARE(closes.count, closeRequests);
    QCOMPARE(m_browser->opened(), QList<QUrl> { QUrl(settings.makerHomePage) });
    // The engine went with the window.
    QCOMPARE(m_log->calls.last(), u"release"_s);
}

void TestMainWindow::scheduleDestroyReturnsFirst()
{
    QPointer<MainWindow> window = new MainWindow(settings, FakeBrowserEngine::factory(m_log));
    window->showOverDisplay();
    window->scheduleDestroy();
    // Still there when the call returns, and nothing opened yet.
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(m_browser->opened().isEmpty());
    QTRY_VERIFY(window.isNull());
    QCOMPARE(m_browser->opened().size(), 1);
}

void TestMainWindow::runEndsWithZeroWhenTheWindowGoes()
{
    QPointer<QWidget> shown;
    QTimer::singleShot(0, this, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MainWindow *>(widget) && widget->isVisible())
                shown = widget;
        }
        if (shown)
            shown->close();
    });
    QCOMPARE(runMarovine(settings, FakeBrowserEngine::factory(m_log)), 0);
    QVERIFY(shown.isNull());
    QCOMPARE(m_browser->opened(), QList<QUrl> { QUrl(settings.makerHomePage) });
}

void TestMainWindow::engineFailureEndsWithMinusOne()
{
    QString boxText;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    bool mainWindowShown = false;
    QTimer::singleShot(0, this, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            mainWindowShown |= qobject_cast<MainWindow *>(widget) && widget->isVisible();
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxText = box->text();
            boxIcon = box->icon();
            box->accept();
        }
    });
    QCOMPARE(runMarovine(settings, FakeBrowserEngine::factory(m_log, false)), -1);
    QCOMPARE(boxText, u"无法加载主窗口：无法创建浏览器。"_s);
    QCOMPARE(boxIcon, QMessageBox::Critical);
    QVERIFY(!mainWindowShown);
    QVERIFY(m_browser->opened().isEmpty());
    QCOMPARE(m_log->calls, (QStringList { u"createView"_s, u"release"_s }));
}

MAROVINE_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
