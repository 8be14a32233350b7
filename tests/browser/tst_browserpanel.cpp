// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browser/addresstext.h"
#include "browser/browserpanel.h"
#include "fakebrowserengine.h"
#include "testmain.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

class TestBrowserPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void createsThenNavigates_data();
    void createsThenNavigates();
    void everyAddressIsOneNavigation();
    void nothingNavigatesBeforeCreation();
    void failedCreationLeavesNoEngine();
    void viewCoversPanelAtEverySize_data();
    void viewCoversPanelAtEverySize();
    void focusGoesOnIntoThePage();
    void bubbleAndPointerShowWhatIsGoingOn_data();
    void bubbleAndPointerShowWhatIsGoingOn();
    void registrableDomainIsTheOwners_data();
    void registrableDomainIsTheOwners();
    void readableAddressNamesTheSite_data();
    void readableAddressNamesTheSite();
    void shortenedAddressKeepsItsDomain_data();
    void shortenedAddressKeepsItsDomain();
};

void TestBrowserPanel::createsThenNavigates_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("main window's panel")
            << QStringLiteral("http://127.0.0.1:1/space.html")
            << QStringList { u"createView"_s, u"navigate(http://127.0.0.1:1/space.html)"_s };
    QTest::newRow("empty address navigates nowhere") << QString()
                                                      << QStringList { u"createView"_s };
    // Only a choice from a menu is the user's act; an address is one whatever its scheme.
    QTest::newRow("a script address is no choice")
            << QStringLiteral("javascript:window.open('http://127.0.0.1:1/')")
            << QStringList { u"createView"_s,
                             u"navigate(javascript:window.open('http://127.0.0.1:1/'))"_s };
}

void TestBrowserPanel::createsThenNavigates()
{
    QFETCH(QString, url);
    QFETCH(QStringList, calls);

    auto log = std::make_shared<FakeBrowserEngine::Log>();
    BrowserPanel panel;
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
    const QString ran = u"runChoice(window.top.space_addItem(13,9114,0,0,200,600,0);)"_s;
    panel.runChoice(script);
    panel.runChoice(script);
    QCOMPARE(panel.url(), script);
    // Still loading the first page: no waiting, no queue, no comparison with the last address.
    panel.setUrl(u"http://127.0.0.1:1/second.html"_s);
    panel.setUrl(QString());
    QCOMPARE(log->calls,
             (QStringList { ran, ran, u"navigate(http://127.0.0.1:1/second.html)"_s,
                            u"navigate()"_s }));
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

void TestBrowserPanel::bubbleAndPointerShowWhatIsGoingOn_data()
{
    // What the engine reports, in order: "hover <link>" (empty: the pointer left it),
    // "load <address> <percent>".
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("bubble");
    QTest::addColumn<bool>("busy");

    QTest::newRow("a link under the pointer")
            << QStringList { u"hover https://evil.example/a%20b?c=1"_s }
            << u"https://evil.example/a b?c=1"_s << false;
    QTest::newRow("the pointer left it")
            << QStringList { u"hover https://evil.example/"_s, u"hover"_s } << QString() << false;
    QTest::newRow("a page loading") << QStringList { u"load http://slow.example/page 0"_s,
                                                     u"load http://slow.example/page 40"_s }
                                    << u"正在载入 http://slow.example/page"_s << true;
    QTest::newRow("a link while a page loads")
            << QStringList { u"load http://slow.example/ 10"_s, u"hover https://b.example/"_s }
            << u"https://b.example/"_s << true;
    QTest::newRow("loaded") << QStringList { u"load http://slow.example/ 10"_s,
                                             u"load http://slow.example/ 100"_s }
                            << QString() << false;
    QTest::newRow("a link whose name turns round")
            << QStringList { u"hover https://a.example/%E2%80%AEtxt.exe"_s }
            << u"https://a.example/txt.exe"_s << false;
    QTest::newRow("a link with a user name that reads as a host")
            << QStringList { u"hover https://qzone.qq.com:secret@evil.example/x"_s }
            << u"https://evil.example/x"_s << false;
    // Half the window's 600 pixels cannot hold it: its own domain stays, its start goes.
    const QString label(40, u'x');
    QTest::newRow("a link whose long host begins with another site's")
            << QStringList { u"hover http://qzone.qq.com."_s
                             + QStringList { label, label, label }.join(u'.')
                             + u".evil.example:8080/a/b"_s }
            << u"shortened to evil.example:8080"_s << false;
}

void TestBrowserPanel::bubbleAndPointerShowWhatIsGoingOn()
{
    QFETCH(QStringList, reports);
    QFETCH(QString, bubble);
    QFETCH(bool, busy);
    auto log = std::make_shared<FakeBrowserEngine::Log>();
    // As in the main window: the panel reaches below the window's edge.
    QWidget window;
    window.resize(600, 400);
    auto *panel = new BrowserPanel(&window);
    panel->setGeometry(0, 8, 800, 600);
    QVERIFY(panel->create(std::make_unique<FakeBrowserEngine>(log)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto overrideCursors = [] {
        int count = 0;
        while (QGuiApplication::overrideCursor()) {
            QGuiApplication::restoreOverrideCursor();
            ++count;
        }
        return count;
    };

    for (const QString &report : std::as_const(reports)) {
        const QStringList words = report.split(u' ');
        if (words.first() == u"hover"_s)
            emit log->engine->linkHovered(QUrl(words.value(1)));
        else
            emit log->engine->loadProgress(QUrl(words.at(1)), words.at(2).toInt());
    }
    if (bubble.startsWith(u"shortened to "_s)) {
        const QString shown = panel->bubbleText();
        QVERIFY2(shown.startsWith(u"http://…"_s) && shown.contains(bubble.mid(13) + u'/'),
                 qPrintable(shown));
        const auto *label = panel->findChild<QLabel *>(u"statusBubble"_s);
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
    } else {
        QCOMPARE(panel->bubbleText(), bubble);
    }
    QCOMPARE(bool(QGuiApplication::overrideCursor()), busy);
    if (busy)
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    if (!bubble.isEmpty()) {
        // At the lower left of what the window shows of the panel, over the page, which stays
        // where it was.
        const auto *label = panel->findChild<QWidget *>(u"statusBubble"_s);
        QVERIFY(label);
        QCOMPARE(label->geometry().left(), 0);
        QCOMPARE(label->mapTo(&window, QPoint(0, label->height())).y(), window.height());
        QVERIFY(label->width() <= window.width() / 2 + 1);
        QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    QCOMPARE(panel->geometry(), QRect(0, 8, 800, 600));
    QCOMPARE(log->view->geometry(), QRect(0, 0, 800, 600));
    // The pointer is the program's again once the panel goes, whatever was loading.
    delete panel;
    QCOMPARE(overrideCursors(), 0);
}

void TestBrowserPanel::registrableDomainIsTheOwners_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("domain");
    QTest::newRow("a site's own name") << u"user.qzone.qq.com"_s << u"qq.com"_s;
    QTest::newRow("under a two-label suffix") << u"a.b.example.co.uk"_s << u"example.co.uk"_s;
    QTest::newRow("under a Chinese second level") << u"i.qq.com.cn"_s << u"qq.com.cn"_s;
    QTest::newRow("a suffix of hosted sites") << u"a.someone.github.io"_s
                                              << u"someone.github.io"_s;
    QTest::newRow("a top-level domain the list does not know")
            << u"qzone.qq.com.evil.example"_s << u"evil.example"_s;
    QTest::newRow("in its own letters") << u"www.例子.中国"_s << u"例子.中国"_s;
    QTest::newRow("an address") << u"127.0.0.2"_s << u"127.0.0.2"_s;
    QTest::newRow("an IPv6 address") << u"::1"_s << u"::1"_s;
    QTest::newRow("one label") << u"localhost"_s << u"localhost"_s;
    QTest::newRow("a public suffix itself") << u"co.uk"_s << u"co.uk"_s;
}

void TestBrowserPanel::registrableDomainIsTheOwners()
{
    QFETCH(QString, host);
    QFETCH(QString, domain);
    QCOMPARE(registrableDomain(host), domain);
}

void TestBrowserPanel::readableAddressNamesTheSite_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("readable");
    QTest::addColumn<QString>("host");
    QTest::newRow("user and password left out")
            << u"http://qzone.qq.com:pw@127.0.0.1:8080/a?b#c"_s << QString()
            << u"http://127.0.0.1:8080/a?b#c"_s << u"127.0.0.1"_s;
    QTest::newRow("blank, its fragment dropped") << u"about:blank#qzone.qq.com"_s << QString()
                                                 << u"about:blank"_s << QString();
    QTest::newRow("blank written by a page")
            << u"about:blank#qzone.qq.com"_s << u"http://127.0.0.2:8080"_s
            << u"http://127.0.0.2:8080 (about:blank)"_s << u"127.0.0.2"_s;
    QTest::newRow("blank of an opaque origin")
            << u"about:blank"_s << u"null"_s << u"about:blank"_s << QString();
    QTest::newRow("blob: whole, its origin first")
            << u"blob:http://127.0.0.2:8080/5d1e"_s << QString()
            << u"blob:http://127.0.0.2:8080/5d1e"_s << u"127.0.0.2"_s;
    QTest::newRow("an origin given for an ordinary address changes nothing")
            << u"https://evil.example/"_s << u"https://qzone.qq.com"_s
            << u"https://evil.example/"_s << u"evil.example"_s;
}

void TestBrowserPanel::readableAddressNamesTheSite()
{
    QFETCH(QString, address);
    QFETCH(QString, origin);
    QFETCH(QString, readable);
    QFETCH(QString, host);
    QCOMPARE(readableAddress(QUrl(address), QUrl(origin)), readable);
    QCOMPARE(siteHostOf(QUrl(address), QUrl(origin)), host);
}

void TestBrowserPanel::shortenedAddressKeepsItsDomain_data()
{
    // The room, in average characters of the font.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("begins");
    const QString label(30, u'x');
    const QString spoof = u"qzone.qq.com."_s + label + u'.' + label + u".evil.example"_s;
    QTest::newRow("it fits: as it is") << u"http://a.example/"_s << u"a.example"_s << 40
                                       << u"http://a.example/"_s << u"http://a.example/"_s;
    QTest::newRow("the path goes first")
            << u"https://evil.example/"_s + label + label << u"evil.example"_s << 30
            << u"https://evil.example/"_s << u"https://evil.example/x"_s;
    QTest::newRow("then the start of the host")
            << u"https://"_s + spoof + u"/path"_s << spoof << 40 << u".evil.example/…"_s
            << u"https://…"_s;
    QTest::newRow("a port stays with the domain")
            << u"http://"_s + spoof + u":8080/"_s << spoof << 40 << u".evil.example:8080/…"_s
            << u"http://…"_s;
    QTest::newRow("a site as the corner has it") << spoof << spoof << 24 << u".evil.example"_s
                                                 << u"…"_s;
    QTest::newRow("the blob: of a site") << u"blob:https://"_s + spoof << spoof << 30
                                         << u".evil.example"_s << u"blob:https://…"_s;
    QTest::newRow("no room for the scheme") << u"http://"_s + spoof << spoof << 15
                                            << u"evil.example"_s << u"…"_s;
}

void TestBrowserPanel::shortenedAddressKeepsItsDomain()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, room);
    QFETCH(QString, kept);
    QFETCH(QString, begins);
    const QFontMetrics metrics(QGuiApplication::font());
    const int width = metrics.averageCharWidth() * room;
    const QString shown = fittedAddress(text, host, metrics, width);
    QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    QVERIFY2(shown.contains(kept), qPrintable(shown));
    QVERIFY2(shown.startsWith(begins), qPrintable(shown));
    QVERIFY2(!shown.contains(u"qzone"_s), qPrintable(shown));
}

MAROVINE_TEST_MAIN(TestBrowserPanel)
#include "tst_browserpanel.moc"
