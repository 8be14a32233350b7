// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/mainwindow.h"
#include "app/startup.h"
#include "browser/browserpanel.h"
#include "browser/dialogs/pagedialogs.h"
#include "browser/engine/engineprofile.h"
#include "browser/engine/zoomsteps.h"
#include "defaultbrowserrecorder.h"
#include "enginetestseam.h"
#include "localserver.h"
#include "pagescript.h"
#include "processkill.h"
#include "testmain.h"
#include "toolrun.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>

namespace {

constexpr int loadTimeout = 30000;

// The engine's own error page may write to its console, in words that change from one engine
// version to the next; what these tests check is the load's outcome, not that text.
auto quietErrorPageConsole()
{
    QLoggingCategory::setFilterRules(u"js.warning=false"_s);
    return qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
}

// The program's own page in the desktop's language in place of the engine's English one: it names
// the address and the reason, and its 重新加载 goes back to the address.
void expectOwnErrorPage(QWebEnginePage *page, const QString &title, const QUrl &address,
                        const QString &reason)
{
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), title, loadTimeout);
    QCOMPARE(evaluate(page, u"document.getElementById('address').textContent"_s).toString(),
             address.toDisplayString());
    const QString shownReason =
            evaluate(page, u"document.getElementById('reason').textContent"_s).toString();
    QVERIFY2(shownReason.contains(reason), qPrintable(shownReason));
    QCOMPARE(evaluate(page, u"document.getElementById('reload').textContent"_s).toString(),
             u"重新加载"_s);
    QCOMPARE(evaluate(page, u"document.getElementById('reload').href"_s).toString(),
             address.toString());
}

const QByteArray spacePage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title>
<script>
window.calls = [];
window.space_addItem = function () {
    window.calls.push(Array.prototype.join.call(arguments, ','));
};
document.cookie = 'login=yes; path=/';
</script></head>
<body>
<input id="first" autofocus><input id="second" type="password" accesskey="s">
<a id="popup" href="/other.html" target="_blank">open</a>
</body></html>)");

const QByteArray otherPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><title>other</title></head><body>other</body></html>)");

const QByteArray loopingPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><title>busy</title></head><body>
<script>fetch('/looping').then(function () { for (;;) {} });</script>
</body></html>)");

// A page as old decorations were: Flash movies, beside embedded content that is no Flash.
const QByteArray decoratedPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>decorated</title></head><body>
<embed id="movie" src="/player.swf?v=2" width="300" height="120">
<object id="old" classid="clsid:D27CDB6E-AE6D-11cf-96B8-444553540000" width="200" height="50">
  <param name="movie" value="/banner.swf"><embed src="/banner.swf" width="200" height="50">
</object>
<object id="picture" data="/picture.svg" type="image/svg+xml" width="20" height="20"></object>
<p><span id="plain">Hamburgefonstiv 0123</span> <span id="sans" style="font-family: sans-serif">Hamburgefonstiv 0123</span>
<span id="serif" style="font-family: serif">Hamburgefonstiv 0123</span></p>
<p><a id="link" href="/other.html?from=link">a link</a></p>
<script>
setTimeout(function () {
    const late = document.createElement('embed');
    late.id = 'late';
    late.type = 'application/x-shockwave-flash';
    late.src = '/late';
    document.body.appendChild(late);
}, 0);
</script>
</body></html>)");

// A window a page opened, or none.
QWebEngineView *pageOpenedWindow()
{
    return pageOpenedWindows().value(0);
}

} // namespace

class TestWebEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { failOnAnyWarning(); }
    void cleanup();

    void itemScriptRunsInThePageShown();
    void scriptValueDoesNotReplaceThePage();
    void newWindowOpensBesideThePanel();
    void deadRendererBringsThePageBack();
    void silentDecidesOverThePagesBoxes_data();
    void silentDecidesOverThePagesBoxes();
    void textSizeLevels();
    void offlineKeepsRequestsHome();
    void invalidCertificateIsRefused();
    void contextMenuSpeaksTheLocale_data();
    void contextMenuSpeaksTheLocale();

    void acceptLanguageOfTheDesktop_data();
    void acceptLanguageOfTheDesktop();
    void pageAsABrowserShowsIt();
    void browserCommands();
    void zoomLastsForThePage_data();
    void zoomLastsForThePage();
    void bubbleFollowsTheRealPage();
    void mainWindowKeysInThePage();
    void tabOnAPageWithNothingToFocus();
    void escapeClosesWhileThePageLoops();
    void closingWhileLoadingOpensMakerPageOnce();
    void teardownOfTheRealWindow();

private:
    void createPanel(const QString &path);
    Settings settingsFor(const QString &path) const
    {
        return { m_server.url(path).toString(), u"https://maker.example.org/"_s };
    }

    LocalServer m_server;
    std::unique_ptr<QWidget> m_host;
    BrowserPanel *m_panel = nullptr;
};

void TestWebEngine::initTestCase()
{
    QVERIFY(m_server.isListening());
    m_server.addPage(u"/space.html"_s, spacePage);
    m_server.addPage(u"/other.html"_s, otherPage);
    m_server.addPage(u"/offline.html"_s, otherPage);
    m_server.addPage(u"/looping.html"_s, loopingPage);
    m_server.addPage(u"/looping"_s, QByteArrayLiteral("go"), QByteArrayLiteral("text/plain"));
    m_server.addPage(u"/decorated.html"_s, decoratedPage);
    m_server.addPage(u"/picture.svg"_s,
                     QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='20' "
                                       "height='20'><rect width='20' height='20'/></svg>"),
                     QByteArrayLiteral("image/svg+xml"));
}

void TestWebEngine::cleanup()
{
    m_host.reset();
    m_panel = nullptr;
    const QList<QTranslator *> translators = qApp->findChildren<QTranslator *>();
    for (QTranslator *translator : translators) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void TestWebEngine::createPanel(const QString &path)
{
    m_host = std::make_unique<QWidget>();
    m_host->resize(640, 480);
    m_panel = new BrowserPanel(m_host.get());
    m_panel->setGeometry(0, 8, 600, 400);
    m_panel->setUrl(m_server.url(path).toString());
    QVERIFY(m_panel->create(createWebEngine()));
    QWebEngineView *view = viewOf(m_panel);
    QVERIFY(view);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    m_host->show();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), loadTimeout);
    QCOMPARE(loaded.first().first().toBool(), true);
}

void TestWebEngine::acceptLanguageOfTheDesktop_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("header");
    QTest::newRow("a Chinese desktop") << QStringList { u"zh-CN"_s, u"zh-Hans-CN"_s, u"zh"_s }
                                       << u"zh-CN,zh-Hans-CN;q=0.9,zh;q=0.8"_s;
    QTest::newRow("twice the same")
            << QStringList { u"en-GB"_s, u"en-GB"_s, u"en"_s } << u"en-GB,en;q=0.9"_s;
    QTest::newRow("the C locale names none") << QStringList { u"C"_s } << QString();
}

void TestWebEngine::acceptLanguageOfTheDesktop()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, header);
    QCOMPARE(acceptLanguageFor(languages), header);
}

void TestWebEngine::pageAsABrowserShowsIt()
{
    // A Chinese desktop, whatever the one the tests run on.
    QLocale::setDefault(QLocale(u"zh_CN"_s));
    const auto systemLocale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    createPanel(u"/decorated.html"_s);
    QWebEnginePage *page = viewOf(m_panel)->page();
    // The request spoke the desktop's languages.
    QCOMPARE(m_server.lastHeader(u"/decorated.html"_s, "Accept-Language"),
             acceptLanguageFor(QLocale().uiLanguages()).toLatin1());
    QVERIFY(m_server.lastHeader(u"/decorated.html"_s, "Accept-Language").startsWith("zh-"));
    // Each Flash movie, the late one too, is a note the size the movie would have had; what is
    // not Flash stays.
    QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(page, u"document.querySelectorAll('embed').length"_s).toInt(), 0, loadTimeout);
    const QString note = u"Flash 内容无法显示：Flash 已不再受支持。"_s;
    const QStringList notes
            = evaluate(page,
                       u"Array.from(document.querySelectorAll('[role=note]'),"
                       " n => n.textContent + ' ' + n.style.width + ' ' + n.style.height)"_s)
                      .toStringList();
    QCOMPARE(notes.size(), 3);
    QCOMPARE(notes.at(0), note + u" 300px 120px"_s);
    QCOMPARE(notes.at(1), note + u" 200px 50px"_s);
    QVERIFY(notes.at(2).startsWith(note));
    QCOMPARE(evaluate(page, u"!!document.getElementById('picture')"_s).toBool(), true);
    // Latin text in the desktop's sans face where the page names none.
    const auto width = [page](const QString &id) {
        return evaluate(page,
                        u"document.getElementById('%1').getBoundingClientRect().width"_s.arg(id))
                .toDouble();
    };
    QCOMPARE(width(u"plain"_s), width(u"sans"_s));
    QVERIFY(width(u"plain"_s) != width(u"serif"_s));
}

void TestWebEngine::browserCommands()
{
    createPanel(u"/space.html"_s);
    QWebEnginePage *page = viewOf(m_panel)->page();
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    QSignalSpy address(m_panel, &BrowserPanel::addressChanged);
    m_panel->setUrl(m_server.url(u"/other.html"_s).toString());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, loadTimeout);
    QCOMPARE(m_panel->shownAddress(), m_server.url(u"/other.html"_s));
    QVERIFY(!address.isEmpty());

    const auto step = [&](BrowserEngine::Command command, const QString &path) {
        loaded.clear();
        m_panel->run(command);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, loadTimeout);
        QCOMPARE(page->url(), m_server.url(path));
        QCOMPARE(m_panel->shownAddress(), m_server.url(path));
    };
    step(BrowserEngine::Command::Back, u"/space.html"_s);
    step(BrowserEngine::Command::Forward, u"/other.html"_s);
    const qsizetype before = m_server.requests().count(u"/other.html"_s);
    step(BrowserEngine::Command::Reload, u"/other.html"_s);
    QCOMPARE(m_server.requests().count(u"/other.html"_s), before + 1);
}

void TestWebEngine::zoomLastsForThePage_data()
{
    QTest::addColumn<bool>("wheel");
    QTest::newRow("Ctrl+plus") << false;
    QTest::newRow("Ctrl and the wheel") << true;
}

void TestWebEngine::zoomLastsForThePage()
{
    QFETCH(bool, wheel);
    createPanel(u"/space.html"_s);
    QWebEngineView *view = viewOf(m_panel);
    QWebEnginePage *page = view->page();
    // What the page itself sees of a zoom.
    const auto pageZoom
            = [page] { return evaluate(page, u"window.devicePixelRatio"_s).toDouble(); };
    const qreal unzoomed = pageZoom();
    if (wheel) {
        QTRY_VERIFY(view->focusProxy());
        const QPoint at(100, 100);
        QWheelEvent up(at, view->focusProxy()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->focusProxy(), &up);
    } else {
        m_panel->run(BrowserEngine::Command::ZoomIn);
        m_panel->run(BrowserEngine::Command::ZoomIn);
        QCOMPARE(page->zoomFactor(), 1.25);
        m_panel->run(BrowserEngine::Command::ZoomOut);
        QCOMPARE(page->zoomFactor(), 1.1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(pageZoom() > unzoomed, loadTimeout);

    // The next page of the same site starts unzoomed.
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    m_panel->setUrl(m_server.url(u"/other.html"_s).toString());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, loadTimeout);
    QCOMPARE(page->zoomFactor(), 1.0);
    QTRY_COMPARE(pageZoom(), unzoomed);

    // And Ctrl+0 takes a zoom back.
    m_panel->run(BrowserEngine::Command::ZoomIn);
    QTRY_VERIFY(pageZoom() > unzoomed);
    m_panel->run(BrowserEngine::Command::ZoomReset);
    QTRY_COMPARE(pageZoom(), unzoomed);
}

void TestWebEngine::bubbleFollowsTheRealPage()
{
    createPanel(u"/decorated.html"_s);
    QWebEngineView *view = viewOf(m_panel);
    QWebEnginePage *page = view->page();
    const QPoint link = centreOf(page, u"link"_s);
    QVERIFY(!link.isNull());
    QTest::mouseMove(view->focusProxy(), link);
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->bubbleText(),
                              m_server.url(u"/other.html?from=link"_s).toString(), loadTimeout);
    QTest::mouseMove(view->focusProxy(), QPoint(590, 390));
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->bubbleText(), QString(), loadTimeout);

    // A page that takes its time: the bubble says what is loading, and the pointer is busy.
    m_server.hold();
    const auto released = qScopeGuard([this] { m_server.release(); });
    const QUrl slow = m_server.url(u"/other.html?slow"_s);
    m_panel->setUrl(slow.toString());
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->bubbleText(), u"正在载入 "_s + slow.toString(), loadTimeout);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    m_server.release();
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->shownAddress(), slow, loadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->bubbleText(), QString(), loadTimeout);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestWebEngine::itemScriptRunsInThePageShown()
{
    createPanel(u"/space.html"_s);
    QWebEnginePage *page = viewOf(m_panel)->page();
    const QUrl address = page->url();

    const QString script = u"javascript:window.top.space_addItem(13,41982,-575,152,550,100,0);"_s;
    m_panel->runChoice(script);
    m_panel->runChoice(script);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"window.calls.length"_s).toInt(), 2, loadTimeout);
    QCOMPARE(evaluate(page, u"window.calls.join(';')"_s).toString(),
             u"13,41982,-575,152,550,100,0;13,41982,-575,152,550,100,0"_s);
    QCOMPARE(m_panel->url(), script);
    QCOMPARE(page->url(), address);
}

void TestWebEngine::scriptValueDoesNotReplaceThePage()
{
    createPanel(u"/space.html"_s);
    QWebEnginePage *page = viewOf(m_panel)->page();
    // Loaded as an address, a script whose value is a string replaces the document with it.
    m_panel->runChoice(u"javascript:'replaced'"_s);
    m_panel->runChoice(u"javascript:window.top.space_addItem(1,2,3,4,5,6,7);"_s);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"window.calls.length"_s).toInt(), 1, loadTimeout);
    QCOMPARE(evaluate(page, u"document.title"_s).toString(), u"space"_s);
    QCOMPARE(evaluate(page, u"document.getElementById('popup') !== null"_s).toBool(), true);
}

void TestWebEngine::newWindowOpensBesideThePanel()
{
    createPanel(u"/space.html"_s);
    QWebEnginePage *page = viewOf(m_panel)->page();
    QVERIFY(!pageOpenedWindow());

    // A link followed on a catalogue choice: the user's action, so the window may open.
    m_panel->runChoice(u"javascript:document.getElementById('popup').click()"_s);
    QTRY_VERIFY_WITH_TIMEOUT(pageOpenedWindow(), loadTimeout);
    QWebEngineView *opened = pageOpenedWindow();
    QTRY_COMPARE_WITH_TIMEOUT(opened->url().path(), u"/other.html"_s, loadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(opened->page(), u"document.title"_s).toString(), u"other"_s,
                              loadTimeout);
    // Same profile: what the panel's page logged in with is there in the new window.
    QCOMPARE(evaluate(opened->page(), u"document.cookie"_s).toString(), u"login=yes"_s);
    QVERIFY(!m_panel->isAncestorOf(opened));
    QCOMPARE(page->url().path(), u"/space.html"_s);

    // The windows a page opened go with the panel.
    const QPointer<QWebEngineView> guard(opened);
    m_host.reset();
    QVERIFY(guard.isNull());
}

void TestWebEngine::deadRendererBringsThePageBack()
{
    createPanel(u"/space.html"_s);
    QWebEnginePage *page = viewOf(m_panel)->page();
    const qint64 pid = page->renderProcessPid();
    QVERIFY(pid > 0);
    const qsizetype loads = m_server.requests().count(u"/space.html"_s);
    QSignalSpy terminated(page, &QWebEnginePage::renderProcessTerminated);
    QSignalSpy reloaded(page, &QWebEnginePage::loadFinished);
    QVERIFY(killProcess(pid));
    QTRY_VERIFY_WITH_TIMEOUT(!terminated.isEmpty(), loadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().count(u"/space.html"_s), loads + 1, loadTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), loadTimeout);
    QCOMPARE(reloaded.last().first().toBool(), true);
    QVERIFY(page->renderProcessPid() > 0 && page->renderProcessPid() != pid);

    // And the panel still takes addresses.
    m_panel->runChoice(u"javascript:window.top.space_addItem(2,5880,0,0,1,1,0);"_s);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"window.calls.join(';')"_s).toString(),
                              u"2,5880,0,0,1,1,0"_s, loadTimeout);

    // A renderer that dies again before the page is back is not restarted for ever: the panel
    // says the page stopped. The page is held on its way back while its renderer dies once more.
    reloaded.clear();
    m_server.hold();
    Q_EMIT page->renderProcessTerminated(QWebEnginePage::CrashedTerminationStatus, 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().count(u"/space.html"_s), loads + 2, loadTimeout);
    Q_EMIT page->renderProcessTerminated(QWebEnginePage::CrashedTerminationStatus, 1);
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"此页面已停止运行"_s, loadTimeout);
    m_server.release();
    QCOMPARE(m_server.requests().count(u"/space.html"_s), loads + 2);
}

void TestWebEngine::silentDecidesOverThePagesBoxes_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("silent off: the page's box shows") << false;
    QTest::newRow("silent on: no box") << true;
}

void TestWebEngine::silentDecidesOverThePagesBoxes()
{
    QFETCH(bool, silent);
    m_host = std::make_unique<QWidget>();
    m_panel = new BrowserPanel(m_host.get());
    m_panel->resize(400, 300);
    m_panel->setUrl(m_server.url(u"/space.html"_s).toString());
    QVERIFY(m_panel->create(createTestEngine({ .silent = silent })));
    QSignalSpy loaded(viewOf(m_panel), &QWebEngineView::loadFinished);
    m_host->show();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), loadTimeout);
    QWebEnginePage *page = viewOf(m_panel)->page();

    // The page's box runs its own event loop: close it from inside that loop.
    QString shown;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        const QList<QDialog *> dialogs = openPageDialogs();
        if (!dialogs.isEmpty()) {
            const auto *label = dialogs.last()->findChild<QLabel *>(u"message"_s);
            shown = label ? label->text() : u"<box>"_s;
            dialogs.last()->close();
        }
    });
    closer.start(50);
    const QVariant answer = evaluate(page, u"confirm('sure?')"_s);
    QCOMPARE(answer.toBool(), false);
    QCOMPARE(shown.contains(u"sure?"_s), !silent);
}

void TestWebEngine::textSizeLevels()
{
    QCOMPARE(ZoomSteps::factorForLevel(2), 1.0);
    for (int level = 1; level <= 4; ++level)
        QVERIFY(ZoomSteps::factorForLevel(level)
                > ZoomSteps::factorForLevel(level - 1));

    m_host = std::make_unique<QWidget>();
    m_panel = new BrowserPanel(m_host.get());
    m_panel->resize(400, 300);
    m_panel->setUrl(m_server.url(u"/space.html"_s).toString());
    QVERIFY(m_panel->create(createTestEngine({ .fontSize = 4 })));
    QSignalSpy loaded(viewOf(m_panel), &QWebEngineView::loadFinished);
    m_host->show();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), loadTimeout);
    QCOMPARE(viewOf(m_panel)->page()->zoomFactor(), ZoomSteps::factorForLevel(4));
}

void TestWebEngine::offlineKeepsRequestsHome()
{
    m_host = std::make_unique<QWidget>();
    m_panel = new BrowserPanel(m_host.get());
    m_panel->resize(400, 300);
    m_panel->setUrl(m_server.url(u"/offline.html"_s).toString());
    const auto quiet = quietErrorPageConsole();
    QVERIFY(m_panel->create(createTestEngine({ .offline = true })));
    QSignalSpy loaded(viewOf(m_panel), &QWebEngineView::loadFinished);
    m_host->show();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), loadTimeout);
    QCOMPARE(loaded.first().first().toBool(), false);
    QVERIFY(!m_server.requests().contains(u"/offline.html"_s));
    expectOwnErrorPage(viewOf(m_panel)->page(), u"无法打开此页面"_s,
                       m_server.url(u"/offline.html"_s), u"不连接网络"_s);
}

void TestWebEngine::invalidCertificateIsRefused()
{
    if (QStandardPaths::findExecutable(u"openssl"_s).isEmpty())
        QSKIP("needs openssl to make a certificate (scripts/install-deps.sh installs it)");
    QTemporaryDir dir;
    const QString key = dir.filePath(u"key.pem"_s);
    const QString certificate = dir.filePath(u"certificate.pem"_s);
    const ToolRun openssl = runTool(
            u"openssl"_s,
            { u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"2"_s,
              u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s,
              u"-keyout"_s, key, u"-out"_s, certificate },
            60000);
    QVERIFY2(openssl.ok(), "openssl made no certificate");
    QFile keyFile(key);
    QFile certificateFile(certificate);
    QVERIFY(keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    tls.setLocalCertificate(QSslCertificate(certificateFile.readAll()));

    // A self-signed server: the engine must not show what it serves.
    QSslServer server;
    server.setSslConfiguration(tls);
    int requests = 0;
    connect(&server, &QSslServer::pendingConnectionAvailable, this, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [&requests, socket] {
                ++requests;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n"
                              "Connection: close\r\n\r\nsecret");
                socket->disconnectFromHost();
            });
        }
    });
    QVERIFY(server.listen(QHostAddress::LocalHost));

    m_host = std::make_unique<QWidget>();
    m_panel = new BrowserPanel(m_host.get());
    m_panel->resize(400, 300);
    m_panel->setUrl(u"https://127.0.0.1:%1/"_s.arg(server.serverPort()));
    const auto quiet = quietErrorPageConsole();
    QVERIFY(m_panel->create(createWebEngine()));
    QSignalSpy loaded(viewOf(m_panel), &QWebEngineView::loadFinished);
    m_host->show();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), loadTimeout);
    QCOMPARE(loaded.first().first().toBool(), false);
    QCOMPARE(requests, 0);
    expectOwnErrorPage(viewOf(m_panel)->page(), u"此网站的安全证书不可信"_s,
                       QUrl(u"https://127.0.0.1:%1/"_s.arg(server.serverPort())),
                       u"不是由受信任的机构颁发的"_s);
    QCOMPARE(requests, 0);

    // A client that accepts any certificate does get the page: the server was there all along.
    QSslSocket client;
    client.setPeerVerifyMode(QSslSocket::VerifyNone);
    client.connectToHostEncrypted(u"127.0.0.1"_s, server.serverPort());
    // The server answers on this thread too: wait without blocking it.
    QTRY_VERIFY_WITH_TIMEOUT(client.isEncrypted(), loadTimeout);
    client.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    QTRY_VERIFY_WITH_TIMEOUT((answer += client.readAll()).endsWith("secret"), loadTimeout);
    QCOMPARE(requests, 1);
}

void TestWebEngine::contextMenuSpeaksTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China)
                             << QStringList { u"后退"_s, u"前进"_s, u"重新加载"_s };
    QTest::newRow("C") << QLocale::c() << QStringList { u"Back"_s, u"Forward"_s, u"Reload"_s };
}

void TestWebEngine::contextMenuSpeaksTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, entries);

    installQtTranslations(locale);
    createPanel(u"/other.html"_s);
    QWebEngineView *view = viewOf(m_panel);
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QTRY_VERIFY(view->focusProxy());
    // A click that comes before the page takes input is lost: click again after a while.
    QMenu *menu = nullptr;
    for (int attempt = 0; !menu && attempt < 10; ++attempt) {
        QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, QPoint(100, 100));
        menu = QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 1000)
                ? qobject_cast<QMenu *>(QApplication::activePopupWidget())
                : nullptr;
    }
    QVERIFY2(menu, "no context menu");
    QStringList shown;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions) {
        if (!action->isSeparator())
            shown.append(action->text().remove(u'&'));
    }
    menu->close();
    for (const QString &entry : std::as_const(entries))
        QVERIFY2(shown.contains(entry), qPrintable(shown.join(u", "_s)));
}

void TestWebEngine::mainWindowKeysInThePage()
{
    DefaultBrowserRecorder browser;
    const Settings settings = settingsFor(u"/space.html"_s);
    QPointer<MainWindow> window = new MainWindow(settings, createWebEngine);
    QWebEngineView *view = viewOf(window->panel());
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    window->showOverDisplay();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), loadTimeout);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    evaluate(view->page(), u"document.getElementById('first').focus()"_s);
    QTRY_VERIFY(view->focusProxy());
    QWidget *page = view->focusProxy();
    page->setFocus();

    const auto focused = [&] {
        return evaluate(view->page(), u"document.activeElement.id"_s).toString();
    };
    const auto valueOf = [&](const QString &id) {
        return evaluate(view->page(), u"document.getElementById('%1').value"_s.arg(id)).toString();
    };
    // Tab steps through the page, as in a browser, with the focus drawn where it is; what is
    // typed next goes into the field Tab went to, the password field among them.
    QTest::keyClicks(page, u"ab"_s);
    QTest::keyClick(page, Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(focused(), u"second"_s, loadTimeout);
    QCOMPARE(evaluate(view->page(), u"document.activeElement.matches(':focus-visible')"_s).toBool(),
             true);
    QTest::keyClicks(page, u"pw"_s);
    QTRY_COMPARE(valueOf(u"second"_s), u"pw"_s);
    QTest::keyClick(page, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(focused(), u"first"_s);
    // Off either end of the page, round to the other end.
    QTest::keyClick(page, Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_COMPARE(focused(), u"popup"_s);
    QTest::keyClick(page, Qt::Key_Tab);
    QTRY_COMPARE(focused(), u"first"_s);
    // Tab selects a field's text, as in a browser.
    QTest::keyClick(page, Qt::Key_End);
    QTest::keyClicks(page, u"c"_s);
    QTRY_COMPARE(valueOf(u"first"_s), u"abc"_s);
    QCOMPARE(valueOf(u"second"_s), u"pw"_s);
    QTest::keyClick(page, Qt::Key_Escape, Qt::ShiftModifier);

    // The arrow keys move in the field, the page's access key reaches its field and the
    // context-menu key opens the page's menu.
    QTest::keyClick(page, Qt::Key_Left);
    QTest::keyClicks(page, u"x"_s);
    QTRY_COMPARE(valueOf(u"first"_s), u"abxc"_s);
    QTest::keyClick(page, Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(focused(), u"second"_s);
    QTest::keyClick(page, Qt::Key_Menu);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QApplication::activePopupWidget()->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(window);

    QTest::keyClick(page, Qt::Key_Escape);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(browser.opened(), QList<QUrl> { QUrl(settings.makerHomePage) });
}

void TestWebEngine::tabOnAPageWithNothingToFocus()
{
    // Tab past the end goes round to the page's other end; on a page with nothing to step to
    // it goes round once, not for ever.
    DefaultBrowserRecorder browser;
    QPointer<MainWindow> window = new MainWindow(settingsFor(u"/other.html"_s), createWebEngine);
    QWebEngineView *view = viewOf(window->panel());
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    window->showOverDisplay();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), loadTimeout);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_VERIFY(view->focusProxy());
    QWidget *page = view->focusProxy();
    page->setFocus();
    evaluate(view->page(), u"window.tabs = 0; document.addEventListener('keydown', function (e) {"
                           " if (e.key === 'Tab') ++window.tabs; })"_s);
    const auto tabs = [&] { return evaluate(view->page(), u"window.tabs"_s).toInt(); };
    for (int pressed = 1; pressed <= 2; ++pressed) {
        QTest::keyClick(page, pressed == 1 ? Qt::Key_Tab : Qt::Key_Backtab,
                        pressed == 1 ? Qt::NoModifier : Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(tabs() >= pressed, loadTimeout);
        QTest::qWait(500);
        // The user's key, and at most the one that sent the page round.
        QVERIFY2(tabs() <= 2 * pressed, qPrintable(QString::number(tabs())));
    }
    delete window.data();
}

void TestWebEngine::escapeClosesWhileThePageLoops()
{
    DefaultBrowserRecorder browser;
    const Settings settings = settingsFor(u"/looping.html"_s);
    QPointer<MainWindow> window = new MainWindow(settings, createWebEngine);
    const qsizetype before = m_server.requests().count(u"/looping"_s);
    window->showOverDisplay();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().count(u"/looping"_s), before + 1, loadTimeout);

    QTest::keyClick(viewOf(window->panel())->focusProxy(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
    QCOMPARE(browser.opened().size(), 1);
}

void TestWebEngine::closingWhileLoadingOpensMakerPageOnce()
{
    DefaultBrowserRecorder browser;
    const Settings settings = settingsFor(u"/space.html"_s);
    QPointer<MainWindow> window = new MainWindow(settings, createWebEngine);
    window->showOverDisplay();
    window->close();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(browser.opened(), QList<QUrl> { QUrl(settings.makerHomePage) });
}

void TestWebEngine::teardownOfTheRealWindow()
{
    DefaultBrowserRecorder browser;
    const Settings settings = settingsFor(u"/space.html"_s);
    auto *window = new MainWindow(settings, createWebEngine);
    QSignalSpy loaded(viewOf(window->panel()), &QWebEngineView::loadFinished);
    window->showOverDisplay();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), loadTimeout);
    window->panel()->runChoice(u"javascript:document.getElementById('popup').click()"_s);
    QTRY_VERIFY_WITH_TIMEOUT(pageOpenedWindow(), loadTimeout);
    const QPointer<QWebEngineView> opened = pageOpenedWindow();
    // The window goes with a page-opened window still open, before QApplication does.
    delete window;
    QVERIFY(opened.isNull());
    QCOMPARE(browser.opened().size(), 1);
}

MAROVINE_TEST_MAIN(TestWebEngine)
#include "tst_webengine.moc"
