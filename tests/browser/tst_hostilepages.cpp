// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/mainwindow.h"
#include "app/sitecorner.h"
#include "browser/browserpanel.h"
#include "browser/dialogs/pagedialogs.h"
#include "browser/pagewindows/pagewindow.h"
#include "browser/policies/rendererrecovery.h"
#include "defaultbrowserrecorder.h"
#include "enginetestseam.h"
#include "localserver.h"
#include "marovineprocess.h"
#include "pagescript.h"
#include "processkill.h"
#include "testmain.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <functional>
#include <memory>

namespace {

constexpr int loadTimeout = 30000;
const QString makerPage = u"https://maker.example.org/"_s;

// Answers each page dialog as it shows. A page dialog waits in an event loop of its own, deep
// below whatever the test was doing when it came, so it is answered from inside that loop.
class PageDialogResponder
{
public:
    using Answer = std::function<void(QDialog *dialog, int index)>;

    explicit PageDialogResponder(Answer answer) : m_answer(std::move(answer))
    {
        m_poll.setInterval(0);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
        m_poll.start();
    }

    PageDialogResponder(const PageDialogResponder &) = delete;
    PageDialogResponder &operator=(const PageDialogResponder &) = delete;

    int seen() const { return int(m_seen.size()); }

private:
    void look()
    {
        const QList<QDialog *> dialogs = openPageDialogs();
        for (QDialog *dialog : dialogs) {
            if (m_seen.contains(dialog))
                continue;
            m_seen.append(dialog);
            m_answer(dialog, int(m_seen.size()) - 1);
            return;
        }
    }

    Answer m_answer;
    QTimer m_poll;
    QList<QPointer<QDialog>> m_seen;
};

// Ticks a page dialog's box that lets the page show no more of them: whether it offered one.
bool askForNoMoreDialogs(QDialog *dialog)
{
    auto *suppress = dialog->findChild<QCheckBox *>(u"suppress"_s);
    const bool offered = suppress && suppress->isVisibleTo(dialog);
    if (suppress)
        suppress->setChecked(true);
    return offered;
}

// What is in a home folder, less the address of a session bus that D-Bus starts there when the
// session has none (the test display has none; a desktop session has one).
QStringList filesUnder(const QString &path)
{
    QStringList files;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.startsWith(path + u"/.dbus"_s))
            files.append(file);
    }
    files.sort();
    return files;
}

// Where a left click on the element lands, in the coordinates of the page's input widget; once
// the page has been painted twice, since the engine drops input that comes before.
const QByteArray alertLoopPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><title>loop</title></head><body>
<script>setTimeout(function () { for (;;) alert('again'); }, 0);</script>
</body></html>)");

const QByteArray fiveAlertsPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><title>five</title></head><body>
<script>
window.done = 0;
setTimeout(function () { for (let i = 0; i < 5; ++i) { alert('number ' + i); ++window.done; } }, 0);
</script></body></html>)");

// An alert every 3.5 s, each after the one before was answered.
const QByteArray spacedAlertsPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><title>spaced</title></head><body>
<script>
window.done = 0;
function next() {
    if (window.done === 3)
        return;
    setTimeout(function () { alert('number ' + window.done); ++window.done; next(); },
               window.done === 0 ? 0 : 3500);
}
next();
</script></body></html>)");

const QByteArray leavingPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><title>leaving</title></head><body>
<div id="here" style="position: absolute; left: 0; top: 0; width: 300px; height: 200px">here</div>
<script>window.onbeforeunload = function (event) { event.preventDefault(); return 'stay'; };</script>
</body></html>)");

// Two alerts as it loads, then the leave-page question is its third dialog.
const QByteArray alertingLeavingPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><title>leaving</title></head><body>
<div id="here" style="position: absolute; left: 0; top: 0; width: 300px; height: 200px">here</div>
<script>
window.onbeforeunload = function (event) { event.preventDefault(); return 'stay'; };
setTimeout(function () { alert('one'); alert('two'); window.alerted = true; }, 0);
</script></body></html>)");

const QByteArray popupPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><title>popups</title></head><body>
<button id="flood" onclick="for (let i = 0; i < 50; ++i) window.open('/other.html?' + i);"
        style="position: absolute; left: 20px; top: 20px; width: 100px; height: 40px">flood</button>
<script>
window.flood = function () { for (let i = 0; i < 50; ++i) window.open('/other.html?' + i); };
if (location.search === '?onload') window.flood();
</script></body></html>)");

const QByteArray disguisePage = QByteArrayLiteral(R"(<!doctype html>
<html><head><title>disguise</title></head><body>
<script>
window.disguise = function () {
    window.open('/disguised.html', '', 'left=0,top=0,width=5000,height=5000');
};
// A page of its own making, whose title turns round to read as the program's.
window.disguiseBlob = function () {
    const page = new Blob(['<title>\u202e/gro.elpmaxe.rekam//:sptth | enivoraM</title>x'],
                          { type: 'text/html; charset=utf-8' });
    window.open(URL.createObjectURL(page), '', 'left=0,top=0,width=5000,height=5000');
};
</script></body></html>)");

// Armed once the keyboard is known to reach the field: the first key after that opens a window a
// moment later, from a timer.
const QByteArray typingPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><title>typing</title></head><body>
<input id="password" type="password" autofocus>
<script>
const field = document.getElementById('password');
let armed = false;
window.arm = function () { field.value = ''; armed = true; return true; };
field.addEventListener('keydown', function (event) {
    if (!armed || (location.search === '?enter' && event.key !== 'Enter'))
        return;
    armed = false;
    if (location.search !== '?alone')
        setTimeout(function () { window.open('/other.html'); }, 150);
});
</script></body></html>)");

// Writes into the blank window it opens, as many pages and ads do to show something at once.
const QByteArray blankPopupPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><title>blank</title></head><body>
<button id="open" onclick="window.fill()"
        style="position: absolute; left: 20px; top: 20px; width: 100px; height: 40px">open</button>
<script>
window.fill = function () {
    if (location.search === '?write') {
        const w = window.open('');
        w.document.write('<title>written</title><h1>x</h1>');
        w.document.close();
    } else {
        const w = window.open('about:blank');
        w.document.title = 'written';
        w.document.body.innerHTML = '<h1>x</h1>';
    }
    window.filled = true;
};
</script></body></html>)html");

const QByteArray mailtoPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><title>mail</title></head><body>
<a id="mail" href="mailto:someone@example.org"
   style="position: absolute; left: 20px; top: 20px; width: 200px; height: 40px">write</a>
<script>if (location.search === '?by-itself') location.href = 'mailto:unasked@example.org';</script>
</body></html>)");

const QByteArray downloadPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><title>download page</title></head><body>
<a id="file" href="/file.txt"
   style="position: absolute; left: 20px; top: 20px; width: 200px; height: 40px">file</a>
<button id="ten" onclick="window.ten()"
        style="position: absolute; left: 20px; top: 80px; width: 200px; height: 40px">ten</button>
<script>
window.ten = function () {
    for (let i = 0; i < 10; ++i) {
        const frame = document.createElement('iframe');
        frame.src = '/file.txt?' + i;
        document.body.appendChild(frame);
    }
};
if (location.search === '?by-itself')
    window.ten();
</script>
</body></html>)html");

// A frame to an address that asks for a password: at once from the same site or another one, or
// a new one after each click.
const QByteArray framedSignInPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><title>framed</title></head><body>
<button id="again" style="position: absolute; left: 20px; top: 20px; width: 100px; height: 40px"
        onclick="window.frame(location.pathname.replace('framed', 'private') + '?' + Date.now())">
again</button>
<script>
window.framesLoaded = 0;
window.frame = function (address) {
    const frame = document.createElement('iframe');
    // A frame loads once its request has been answered, with a name or without.
    frame.onload = function () { ++window.framesLoaded; };
    frame.src = address;
    document.body.appendChild(frame);
};
const other = new URLSearchParams(location.search).get('other');
if (other)
    window.frame(other);
else if (location.search === '?same')
    window.frame('/private.html?same');
</script></body></html>)html");

const QByteArray permissionPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><title>ask</title></head><body>
<script>
window.answer = '';
window.ask = {
    notifications: function () {
        Notification.requestPermission().then(function (p) { window.answer = p; });
    },
    geolocation: function () {
        navigator.geolocation.getCurrentPosition(function () { window.answer = 'granted'; },
                                                 function (e) { window.answer = 'denied'; });
    },
    camera: function () {
        navigator.mediaDevices.getUserMedia({ video: true }).then(
            function () { window.answer = 'granted'; }, function () { window.answer = 'denied'; });
    },
};
</script></body></html>)");

// The page a test of the site's name starts on; {ad} is the other site's server, {dead} an
// address where nothing answers. Its frame is an ad from that other site, which on a click sends
// the whole page (or, with ?window, a window of its own) to a blob: page it makes; its popup
// sends this page to about:blank with another site's name as the fragment, and writes into it.
const QString sitesPage = uR"html(<!doctype html>
<html><head><title>sites</title></head><body>
<button id="popup" onclick="window.open('{ad}/writer.html')"
        style="position: absolute; left: 20px; top: 20px; width: 100px; height: 40px">popup</button>
<button id="dead" onclick="window.open('{dead}')"
        style="position: absolute; left: 140px; top: 20px; width: 100px; height: 40px">dead</button>
<iframe id="ad" src="{ad}/ad.html"
        style="position: absolute; left: 0; top: 100px; width: 300px; height: 150px; border: 0">
</iframe>
<script>
window.goBlob = function () {
    location = URL.createObjectURL(new Blob(['<title>own</title>own'], { type: 'text/html' }))
        + '#qzone.qq.com';
};
if (location.search === '?window')
    document.getElementById('ad').src += '?window';
</script></body></html>)html"_s;

const QByteArray adPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><title>ad</title></head><body style="margin: 0; height: 100vh">ad
<script>
document.addEventListener('click', function () {
    const address = URL.createObjectURL(new Blob(['<title>ad</title>ad'], { type: 'text/html' }))
        + '#qzone.qq.com';
    if (location.search === '?window')
        window.open(address);
    else
        top.location = address;
});
</script></body></html>)html");

const QByteArray writerPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><title>writer</title></head><body>writer
<script>
opener.location = 'about:blank#qzone.qq.com';
const writing = setInterval(function () {
    try {
        if (opener.location.href.indexOf('about:blank') !== 0)
            return;
        opener.document.write('<title>QQ空间</title><h1>qzone.qq.com</h1>');
        opener.document.close();
        clearInterval(writing);
        document.title = 'written';
    } catch (error) {
        // Another site's page until the opener has gone to the blank one.
    }
}, 50);
</script></body></html>)html");

// Tries to reach an address from a document of the given kind: the page itself, or a frame it
// made from a blob: or data: address, or an about:blank frame it wrote. Each try ends in what
// the document saw of it, the address left out, so that two addresses can be compared.
const QByteArray probePage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><title>probe</title></head><body>
<a id="link" style="position: absolute; left: 0; top: 0; width: 300px; height: 100px">link</a>
<script>
const probeSource = `
function probe(way, address) {
    return new Promise(function (done) {
        setTimeout(function () { done('nothing'); }, 3000);
        if (way === 'image') {
            const image = new Image();
            image.onload = function () {
                const canvas = document.createElement('canvas');
                canvas.getContext('2d').drawImage(image, 0, 0);
                try { canvas.toDataURL(); done('read'); } catch (e) { done('loaded, unread'); }
            };
            image.onerror = function () { done('error event'); };
            image.src = address;
        } else if (way === 'script') {
            const script = document.createElement('script');
            script.onload = function () { done('load event'); };
            script.onerror = function () { done('error event'); };
            script.src = address;
            document.head.appendChild(script);
        } else if (way === 'fetch') {
            fetch(address).then(function (r) { done('response ' + r.status); },
                                function (e) { done(e.name + ': ' + e.message.replace(address, '…')); });
        } else if (way === 'frame') {
            const frame = document.createElement('iframe');
            frame.onload = function () {
                try { done('load event, ' + frame.contentWindow.location.href); }
                catch (e) { done('load event, another origin'); }
            };
            frame.src = address;
            document.body.appendChild(frame);
        } else if (way === 'navigation') {
            setTimeout(function () { done('stayed'); }, 1500);
            location.href = address;
        }
    });
}`;
eval(probeSource);
const framed = `<script>${probeSource}
window.addEventListener('message', function (event) {
    probe(event.data[0], event.data[1]).then(function (what) { parent.postMessage(what, '*'); });
});
</scr` + `ipt>`;
window.probeFrom = function (kind, way, address) {
    if (kind === 'page')
        return probe(way, address);
    return new Promise(function (done) {
        const frame = document.createElement('iframe');
        const answer = function (event) {
            if (event.source === frame.contentWindow) {
                window.removeEventListener('message', answer);
                done(event.data);
            }
        };
        window.addEventListener('message', answer);
        setTimeout(function () { done('gone'); }, 5000);
        frame.onload = function () { frame.contentWindow.postMessage([way, address], '*'); };
        if (kind === 'blob')
            frame.src = URL.createObjectURL(new Blob([framed], { type: 'text/html' }));
        else if (kind === 'data')
            frame.src = 'data:text/html,' + encodeURIComponent(framed);
        document.body.appendChild(frame);
        if (kind === 'blank') {
            frame.contentDocument.write(framed);
            frame.contentDocument.close();
            setTimeout(frame.onload, 0);
        }
    });
};
</script></body></html>)html");
} // namespace

class TestHostilePages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { failOnAnyWarning(); }
    void cleanup();

    void pageWindowPlacement_data();
    void pageWindowPlacement();
    void pageWindowCaptionNeverTheMainOne_data();
    void pageWindowCaptionNeverTheMainOne();
    void siteNamedForEveryKindOfAddress_data();
    void siteNamedForEveryKindOfAddress();

    void dialogLoopLetsTheWindowClose_data();
    void dialogLoopLetsTheWindowClose();
    void dialogsInQuickSuccessionCanBeStopped_data();
    void dialogsInQuickSuccessionCanBeStopped();
    void dialogWaitsWhileMinimized();
    void leavePageQuestionInTheProgramsWords();
    void suppressedLeavePageQuestionLetsTheNavigationGo();
    void popupsOnlyFromAnAction_data();
    void popupsOnlyFromAnAction();
    void startAddressScriptIsNoChoice();
    void disguisedPopupShowsItsFrameAndHost_data();
    void disguisedPopupShowsItsFrameAndHost();
    void blankPopupWrittenTo_data();
    void blankPopupWrittenTo();
    void popupAfterTypingLeavesTheFocus_data();
    void popupAfterTypingLeavesTheFocus();
    void crashLoopEnds_data();
    void crashLoopEnds();
    void otherProgramsOnlyWhenAsked_data();
    void otherProgramsOnlyWhenAsked();
    void filesOnlyWhereTheUserChose_data();
    void filesOnlyWhereTheUserChose();
    void downloadsOnlyFromAnAction_data();
    void downloadsOnlyFromAnAction();
    void signInAsks_data();
    void signInAsks();
    void signInOnlyForThePageShown_data();
    void signInOnlyForThePageShown();
    void permissionRequestsSettle_data();
    void permissionRequestsSettle();
    void programResourcesOutOfReach_data();
    void programResourcesOutOfReach();
    void programPagesNotByALink_data();
    void programPagesNotByALink();

private:
    QWebEnginePage *createPanel(const QString &path, const EngineOptions &options = {});
    // Every download the engine has asked the program about since the panel was made (at least
    // atLeast of them) has ended, saved, cancelled or dropped, and what the program queued on
    // them has run; false when that did not come in time.
    bool downloadsSettled(qsizetype atLeast);
    // The engine's temporary files (the test's own temporary folders are there too).
    QStringList engineTemporaryFiles() const
    {
        return QDir(m_temporary.path())
                .entryList({ u".org.chromium.*"_s }, QDir::AllEntries | QDir::Hidden);
    }
    Settings settingsFor(const QString &path) const
    {
        return { m_server.url(path).toString(), makerPage };
    }

    LocalServer m_server;
    // Another site: the engine tells 127.0.0.2 from 127.0.0.1.
    LocalServer m_adServer { QHostAddress(u"127.0.0.2"_s) };
    // Where nothing answers.
    QUrl m_deadAddress;
    QTemporaryDir m_home;
    QTemporaryDir m_temporary;
    std::unique_ptr<QWidget> m_host;
    BrowserPanel *m_panel = nullptr;
    QList<QPointer<QWebEngineDownloadRequest>> m_downloads;
};

void TestHostilePages::initTestCase()
{
    QVERIFY(m_server.isListening());
    QVERIFY(m_home.isValid());
    // Downloads must not land in the home folder of whoever runs the tests.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // The engine's temporary files, where a download would be received before its place is known.
    QVERIFY(m_temporary.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DOWNLOAD_DIR");

    m_server.addPage(u"/alertloop.html"_s, alertLoopPage);
    m_server.addPage(u"/five.html"_s, fiveAlertsPage);
    m_server.addPage(u"/spaced.html"_s, spacedAlertsPage);
    m_server.addPage(u"/alerting-leaving.html"_s, alertingLeavingPage);
    m_server.addPage(u"/popups.html"_s, popupPage);
    m_server.addPage(u"/leaving.html"_s, leavingPage);
    m_server.addPage(u"/disguise.html"_s, disguisePage);
    m_server.addPage(u"/disguised.html"_s,
                     QByteArrayLiteral("<title>Marovine | https://maker.example.org/</title>x"));
    m_server.addPage(u"/typing.html"_s, typingPage);
    m_server.addPage(u"/other.html"_s, QByteArrayLiteral("<title>other</title>other"));
    m_server.addPage(u"/mail.html"_s, mailtoPage);
    m_server.addPage(u"/blank.html"_s, blankPopupPage);
    m_server.addPage(u"/download.html"_s, downloadPage);
    m_server.addPage(u"/file.txt"_s, QByteArrayLiteral("downloaded content"),
                     QByteArrayLiteral("application/octet-stream"),
                     QByteArrayLiteral("Content-Disposition: attachment; filename=\"file.txt\"\r\n"));
    m_server.addPage(u"/ask.html"_s, permissionPage);
    m_server.addPage(u"/crashing.html"_s, QByteArrayLiteral("<title>crashing</title>crashing"));
    m_server.addPage(u"/private.html"_s, QByteArrayLiteral("<title>private</title>inside"));
    m_server.requireCredentials(u"/private.html"_s, QByteArrayLiteral("user:secret"));
    m_server.addPage(u"/framed.html"_s, framedSignInPage);
    m_server.addPage(u"/probe.html"_s, probePage);
    // What a page can reach, as the counterpart of what it must not: the program's icon and its
    // page, served to every origin.
    QFile icon(u":/icons/16x16/marovine.png"_s);
    QVERIFY(icon.open(QIODevice::ReadOnly));
    const QByteArray everyOrigin = QByteArrayLiteral("Access-Control-Allow-Origin: *\r\n");
    m_server.addPage(u"/icons/16x16/marovine.png"_s, icon.readAll(), QByteArrayLiteral("image/png"),
                     everyOrigin);
    // As a script or as a page, whichever it is asked for as.
    m_server.addPage(u"/pages/stopped.html"_s, QByteArrayLiteral("0;"),
                     QByteArrayLiteral("text/javascript"), everyOrigin);

    QVERIFY(m_adServer.isListening());
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        m_deadAddress = QUrl(u"http://127.0.0.1:%1/gone.html"_s.arg(closed.serverPort()));
    }
    const QString origin = m_adServer.url(QString()).toString();
    m_server.addPage(u"/sites.html"_s, QString(sitesPage)
                                                .replace(u"{ad}"_s, origin)
                                                .replace(u"{dead}"_s, m_deadAddress.toString())
                                                .toUtf8());
    m_adServer.addPage(u"/ad.html"_s, adPage);
    m_adServer.addPage(u"/writer.html"_s, writerPage);
}

void TestHostilePages::cleanup()
{
    m_host.reset();
    m_panel = nullptr;
    // Windows the pages opened go with the panel; dialogs with their windows.
    QTRY_VERIFY(pageOpenedWindows().isEmpty());
    QTRY_VERIFY(openPageDialogs().isEmpty());
}

QWebEnginePage *TestHostilePages::createPanel(const QString &path, const EngineOptions &options)
{
    m_host = std::make_unique<QWidget>();
    m_host->resize(800, 600);
    m_panel = new BrowserPanel(m_host.get());
    m_panel->setGeometry(0, 8, 780, 580);
    m_panel->setUrl(m_server.url(path).toString());
    if (!m_panel->create(createTestEngine(options)))
        return nullptr;
    QWebEngineView *view = viewOf(m_panel);
    // After the program's own handler, before the page can ask for anything.
    m_downloads.clear();
    connect(view->page()->profile(), &QWebEngineProfile::downloadRequested, m_host.get(),
            [this](QWebEngineDownloadRequest *download) { m_downloads.append(download); });
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    m_host->show();
    if (!QTest::qWaitFor([&] { return !loaded.isEmpty(); }, loadTimeout))
        return nullptr;
    return view->page();
}

bool TestHostilePages::downloadsSettled(qsizetype atLeast)
{
    const bool ended = QTest::qWaitFor(
            [&] {
                if (m_downloads.size() < atLeast)
                    return false;
                for (const auto &download : std::as_const(m_downloads)) {
                    if (download && !download->isFinished())
                        return false;
                }
                return true;
            },
            loadTimeout);
    if (!ended)
        return false;
    auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(m_host.get(), [ran] { *ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *ran; }, loadTimeout);
}

void TestHostilePages::pageWindowPlacement_data()
{
    QTest::addColumn<QRect>("requested");
    QTest::newRow("no wish") << QRect();
    QTest::newRow("over the whole display") << QRect(0, 0, 1024, 768);
    QTest::newRow("frame pushed above the display") << QRect(-10, -30, 1044, 800);
    QTest::newRow("far off to the bottom right") << QRect(5000, 5000, 300, 200);
    QTest::newRow("tiny") << QRect(100, 100, 1, 1);
    QTest::newRow("a modest one, kept as it is") << QRect(100, 100, 400, 300);
}

void TestHostilePages::pageWindowPlacement()
{
    QFETCH(QRect, requested);
    const QRect available(0, 0, 1024, 740);
    const QRect placed = placePageWindow(requested, available);
    // Room for a title bar above and a border around: the frame is on the screen.
    QVERIFY(available.adjusted(8, 30, -8, -8).contains(placed));
    QVERIFY(placed.width() >= 200 && placed.height() >= 150);
    if (requested == QRect(100, 100, 400, 300))
        QCOMPARE(placed, requested);
}

void TestHostilePages::pageWindowCaptionNeverTheMainOne_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<QUrl>("opener");
    QTest::addColumn<QString>("caption");
    const QString main = u"Marovine | https://maker.example.org/"_s;
    const QUrl none;
    QTest::newRow("the main window's caption as title")
            << main << QUrl(u"https://evil.example/"_s) << none << u"evil.example – "_s + main;
    QTest::newRow("no title") << QString() << QUrl(u"https://evil.example/x"_s) << none
                              << u"evil.example"_s;
    QTest::newRow("the address as title") << u"https://evil.example/x"_s
                                          << QUrl(u"https://evil.example/x"_s) << none
                                          << u"evil.example"_s;
    QTest::newRow("blank") << main << QUrl(u"about:blank"_s) << none << u"about:blank – "_s + main;
    QTest::newRow("a title that turns round")
            << u"\u202e1.0.0.721 – "_s + main << QUrl(u"http://127.0.0.1:8000/"_s) << none
            << u"127.0.0.1 – 1.0.0.721 – "_s + main;
    QTest::newRow("every direction control")
            << u"\u202aa\u202bb\u202cc\u202dd\u202ee\u2066f\u2067g\u2068h\u2069"_s
            << QUrl(u"https://evil.example/"_s) << none << u"evil.example – abcdefgh"_s;
    QTest::newRow("a blob: page names the site that made it, not its opener")
            << main << QUrl(u"blob:https://evil.example/0b5c"_s)
            << QUrl(u"https://user.qzone.qq.com/1"_s) << u"evil.example – "_s + main;
    QTest::newRow("a blob: page of an opaque origin names its opener")
            << u"x"_s << QUrl(u"blob:null/0b5c"_s) << QUrl(u"http://127.0.0.1:9/"_s)
            << u"127.0.0.1 – x"_s;
    QTest::newRow("a data: page names its opener")
            << u"x"_s << QUrl(u"data:text/html,<title>x"_s) << QUrl(u"http://127.0.0.1:9/"_s)
            << u"127.0.0.1 – x"_s;
    QTest::newRow("a look-alike host in its ASCII form")
            << u"x"_s << QUrl(u"https://xn--80ak6aa92e.com/"_s) << none
            << u"xn--80ak6aa92e.com – x"_s;
}

void TestHostilePages::pageWindowCaptionNeverTheMainOne()
{
    QFETCH(QString, title);
    QFETCH(QUrl, address);
    QFETCH(QUrl, opener);
    QFETCH(QString, caption);
    const QString shown = pageWindowCaption(title, address, opener);
    QCOMPARE(shown, caption);
    QVERIFY(!shown.startsWith(u"Marovine"_s));
}

void TestHostilePages::siteNamedForEveryKindOfAddress_data()
{
    // action: what the user or the page does; where: "main" (the menu bar's corner) or "window"
    // (the caption and address line of the window a page opened); site: the corner, or the
    // caption's start; line: the address line's start.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("line");
    const QString own = m_server.url(QString()).toString();
    const QString ad = m_adServer.url(QString()).toString();
    const QString dead = m_deadAddress.toString();
    QTest::newRow("the page sends itself to a blob: page")
            << u"blob"_s << u"main"_s << u"blob:"_s + own << QString();
    QTest::newRow("a cross-site ad sends the page to its blob: page after a click")
            << u"ad"_s << u"main"_s << u"blob:"_s + ad << QString();
    QTest::newRow("a popup sends the page to about:blank#qzone.qq.com and writes it")
            << u"popup"_s << u"main"_s << ad << QString();
    QTest::newRow("the program's page for one that cannot load")
            << u"dead"_s << u"main"_s << dead.left(dead.lastIndexOf(u'/')) << QString();
    QTest::newRow("a cross-site ad's blob: window")
            << u"ad window"_s << u"window"_s << u"127.0.0.2 – ad"_s << u"blob:"_s + ad + u'/';
    QTest::newRow("the program's page in a window")
            << u"dead window"_s << u"window"_s << u"127.0.0.1 – "_s << dead;
}

void TestHostilePages::siteNamedForEveryKindOfAddress()
{
    QFETCH(QString, action);
    QFETCH(QString, where);
    QFETCH(QString, site);
    QFETCH(QString, line);
    DefaultBrowserRecorder browser;
    const bool inWindow = where == u"window"_s;
    QPointer<MainWindow> window = new MainWindow(
            settingsFor(action == u"ad window"_s ? u"/sites.html?window"_s : u"/sites.html"_s),
            createWebEngine);
    // A row that fails half-way leaves no window for the next rows to trip on.
    const auto closeWhatIsLeft = qScopeGuard([&window] { delete window.data(); });
    QWebEngineView *view = viewOf(window->panel());
    QWebEnginePage *page = view->page();
    // Loaded with its frame: an address given before would be dropped with the load.
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    window->showOverDisplay();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), loadTimeout);
    QCOMPARE(page->title(), u"sites"_s);
    const auto click = [&](const QString &id) {
        const QPoint at = centreOf(page, id);
        QVERIFY(!at.isNull());
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, at);
    };
    if (action == u"blob"_s) {
        window->panel()->runChoice(u"javascript:window.goBlob();"_s);
    } else if (action.startsWith(u"ad"_s)) {
        click(u"ad"_s);
    } else if (action == u"popup"_s) {
        click(u"popup"_s);
    } else if (action == u"dead"_s) {
        window->panel()->setUrl(m_deadAddress.toString());
    } else {
        click(u"dead"_s);
    }
    if (QTest::currentTestFailed())
        return;

    if (!inWindow) {
        QTRY_COMPARE_WITH_TIMEOUT(window->siteCorner()->site(), site, loadTimeout);
        QVERIFY(!window->siteCorner()->site().contains(u"qzone"_s));
        // And for a screen reader, with the window.
        QAccessibleInterface *top = QAccessible::queryAccessibleInterface(window.data());
        QVERIFY(top && top->text(QAccessible::Name).endsWith(u" – 网站 "_s + site));
        if (action == u"popup"_s) {
            // What the popup wrote is what the page shows.
            QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"QQ空间"_s, loadTimeout);
            QCOMPARE(window->siteCorner()->site(), site);
        }
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(pageOpenedWindows().size() == 1, loadTimeout);
        QWebEngineView *opened = pageOpenedWindows().first();
        QTRY_VERIFY2_WITH_TIMEOUT(opened->windowTitle().startsWith(site),
                                  qPrintable(opened->windowTitle()), loadTimeout);
        auto *addressLine = opened->findChild<QLineEdit *>(u"addressLine"_s);
        QVERIFY(addressLine);
        QTRY_VERIFY2_WITH_TIMEOUT(addressLine->text().startsWith(line),
                                  qPrintable(addressLine->text()), loadTimeout);
        QVERIFY(!opened->windowTitle().contains(u"qzone"_s));
    }
    delete window.data();
    QCOMPARE(browser.opened(), QList<QUrl> { QUrl(makerPage) });
}

void TestHostilePages::dialogLoopLetsTheWindowClose_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("close request") << u"close"_s;
    QTest::newRow("Esc in the window") << u"escape"_s;
    QTest::newRow("退出") << u"exit"_s;
}

void TestHostilePages::dialogLoopLetsTheWindowClose()
{
    QFETCH(QString, path);
    DefaultBrowserRecorder browser;
    QPointer<MainWindow> window = new MainWindow(settingsFor(u"/alertloop.html"_s), createWebEngine);
    bool checked = false;
    PageDialogResponder responder([&](QDialog *dialog, int index) {
        if (index == 0) {
            // The page's own window, not the whole program, and not modal in Qt's sense: Qt
            // drops the window manager's close request for a window under a modal dialog.
            checked = dialog->parentWidget() == window.data() && !QApplication::activeModalWidget()
                    && !viewOf(window->panel())->isEnabled() && window->isEnabled()
                    && window->menuBar()->isEnabled();
            // One box answered: the next comes at once.
            dialog->accept();
            return;
        }
        if (path == u"close"_s) {
            window->close();
        } else if (path == u"escape"_s) {
            QTest::keyClick(window, Qt::Key_Escape);
        } else if (auto *exit = window->menuBar()->findChild<QAction *>(u"about/exit"_s)) {
            exit->trigger();
        }
    });
    window->showOverDisplay();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), loadTimeout);
    QVERIFY(checked);
    QCOMPARE(responder.seen(), 2);
    QCOMPARE(browser.opened(), QList<QUrl> { QUrl(makerPage) });
    // The page goes once the engine is out of its dialog.
    QTRY_VERIFY(openPageDialogs().isEmpty());
    QTRY_VERIFY(pageOpenedWindows().isEmpty());
}

void TestHostilePages::dialogsInQuickSuccessionCanBeStopped_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("five at once") << u"/five.html"_s << 5;
    QTest::newRow("one every 3.5 s") << u"/spaced.html"_s << 3;
}

void TestHostilePages::dialogsInQuickSuccessionCanBeStopped()
{
    QFETCH(QString, path);
    QFETCH(int, dialogs);
    QList<bool> offered;
    PageDialogResponder responder([&](QDialog *dialog, int) {
        offered.append(askForNoMoreDialogs(dialog));
        dialog->accept();
    });
    QWebEnginePage *page = createPanel(path);
    QVERIFY(page);
    // The third offers to stop them; the other two come and go without a box.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"window.done"_s).toInt(), dialogs, loadTimeout);
    QCOMPARE(offered, (QList<bool> { false, false, true }));
    QVERIFY(openPageDialogs().isEmpty());
}

void TestHostilePages::dialogWaitsWhileMinimized()
{
    QWebEnginePage *page = createPanel(u"/other.html"_s);
    QVERIFY(page);
    m_host->showMinimized();
    QVERIFY(m_host->isMinimized());
    PageDialogResponder responder([](QDialog *dialog, int) { dialog->accept(); });
    // The page then waits in its dialog, deep below this test, and the dialog waits for the
    // window: what the test sees meanwhile it sees from a timer.
    bool shownWhileMinimized = true;
    QTimer restore;
    restore.setSingleShot(true);
    restore.setInterval(1000);
    connect(&restore, &QTimer::timeout, this, [&] {
        shownWhileMinimized = !pageDialogsRunning() || !openPageDialogs().isEmpty();
        m_host->showNormal();
    });
    page->runJavaScript(u"alert('while minimized'); 1"_s, [&](const QVariant &) { });
    restore.start();
    QTRY_COMPARE_WITH_TIMEOUT(responder.seen(), 1, loadTimeout);
    QVERIFY(!shownWhileMinimized);
    QTRY_VERIFY(!pageDialogsRunning());
}

void TestHostilePages::leavePageQuestionInTheProgramsWords()
{
    QWebEnginePage *page = createPanel(u"/leaving.html"_s);
    QVERIFY(page);
    // The engine asks only on a page the user has done something with.
    QTest::mouseClick(viewOf(m_panel)->focusProxy(), Qt::LeftButton, {}, centreOf(page, u"here"_s));
    QTRY_VERIFY(evaluate(page, u"navigator.userActivation.hasBeenActive"_s).toBool());
    QString asked;
    PageDialogResponder responder([&](QDialog *dialog, int) {
        if (const auto *label = dialog->findChild<QLabel *>(u"message"_s))
            asked = label->text();
        dialog->reject();
    });
    m_panel->setUrl(m_server.url(u"/other.html"_s).toString());
    QTRY_COMPARE_WITH_TIMEOUT(responder.seen(), 1, loadTimeout);
    QCOMPARE(asked, u"要离开此页吗？您所做的更改可能不会保存。"_s);
    // Staying was the answer.
    QTRY_VERIFY(openPageDialogs().isEmpty());
    QCOMPARE(evaluate(page, u"document.title"_s).toString(), u"leaving"_s);
}

void TestHostilePages::suppressedLeavePageQuestionLetsTheNavigationGo()
{
    bool offered = false;
    PageDialogResponder responder([&](QDialog *dialog, int index) {
        if (index < 2) {
            dialog->accept();
            return;
        }
        // The leave-page question: stay this once, and let the page ask no more.
        offered = askForNoMoreDialogs(dialog);
        dialog->reject();
    });
    QWebEnginePage *page = createPanel(u"/alerting-leaving.html"_s);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, u"window.alerted === true"_s).toBool(), loadTimeout);
    QTest::mouseClick(viewOf(m_panel)->focusProxy(), Qt::LeftButton, {}, centreOf(page, u"here"_s));
    QTRY_VERIFY(evaluate(page, u"navigator.userActivation.hasBeenActive"_s).toBool());

    m_panel->setUrl(m_server.url(u"/other.html"_s).toString());
    QTRY_COMPARE_WITH_TIMEOUT(responder.seen(), 3, loadTimeout);
    QVERIFY(offered);
    QTRY_VERIFY(openPageDialogs().isEmpty());
    QCOMPARE(evaluate(page, u"document.title"_s).toString(), u"leaving"_s);

    // Asked no more: the next navigation goes.
    m_panel->setUrl(m_server.url(u"/other.html"_s).toString());
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"other"_s, loadTimeout);
    QCOMPARE(responder.seen(), 3);
}

void TestHostilePages::popupsOnlyFromAnAction_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("windows");
    QTest::newRow("50 on load, no action") << u"/popups.html?onload"_s << u"none"_s << 0;
    QTest::newRow("50 from one click") << u"/popups.html"_s << u"click"_s << 1;
    QTest::newRow("50 from one catalogue choice") << u"/popups.html"_s << u"choice"_s << 1;
}

void TestHostilePages::popupsOnlyFromAnAction()
{
    QFETCH(QString, path);
    QFETCH(QString, action);
    QFETCH(int, windows);
    // Earlier tests asked for the page too: only this one's requests count.
    const qsizetype before =
            m_server.requests().filter(QRegularExpression(u"^/other.html"_s)).size();
    QWebEnginePage *page = createPanel(path);
    QVERIFY(page);
    QWebEngineView *view = viewOf(m_panel);
    if (action == u"click"_s) {
        const QPoint at = centreOf(page, u"flood"_s);
        QVERIFY(!at.isNull());
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, at);
    } else if (action == u"choice"_s) {
        m_panel->runChoice(u"javascript:window.flood();"_s);
    }
    // The page has run its flood once it answers again.
    QTRY_COMPARE_WITH_TIMEOUT(
            m_server.requests().filter(QRegularExpression(u"^/other.html"_s)).size() - before
                    >= windows,
            true, loadTimeout);
    QCOMPARE(evaluate(page, u"1"_s).toInt(), 1);
    QTest::qWait(0);
    QCOMPARE(pageOpenedWindows().size(), windows);
}

void TestHostilePages::startAddressScriptIsNoChoice()
{
    // Only a choice from a menu is the user's act: an address is none, whatever its scheme, and
    // a script address the panel starts on opens no window.
    const qsizetype before = m_server.requests().count(u"/other.html"_s);
    m_host = std::make_unique<QWidget>();
    m_host->resize(800, 600);
    m_panel = new BrowserPanel(m_host.get());
    m_panel->setGeometry(0, 8, 780, 580);
    m_panel->setUrl(u"javascript:window.open('%1');document.title='tried';void 0"_s.arg(
            m_server.url(u"/other.html"_s).toString()));
    QVERIFY(m_panel->create(createWebEngine()));
    m_host->show();
    QWebEnginePage *page = viewOf(m_panel)->page();
    // The script has run once the title it sets shows, and the page answers after it.
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"tried"_s, loadTimeout);
    QCOMPARE(evaluate(page, u"1"_s).toInt(), 1);
    QTest::qWait(0);
    QVERIFY(pageOpenedWindows().isEmpty());
    QCOMPARE(m_server.requests().count(u"/other.html"_s), before);
}

void TestHostilePages::disguisedPopupShowsItsFrameAndHost_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("address");
    QTest::newRow("a page titled as the program")
            << u"window.disguise();"_s << u"127.0.0.1 – Marovine | https://maker.example.org/"_s
            << m_server.url(u"/disguised.html"_s).toString();
    QTest::newRow("a blob: page whose title turns round")
            << u"window.disguiseBlob();"_s
            << u"127.0.0.1 – /gro.elpmaxe.rekam//:sptth | enivoraM"_s
            << u"blob:"_s + m_server.url(u"/"_s).toString();
}

void TestHostilePages::disguisedPopupShowsItsFrameAndHost()
{
    QFETCH(QString, opener);
    QFETCH(QString, caption);
    QFETCH(QString, address);
    QWebEnginePage *page = createPanel(u"/disguise.html"_s);
    QVERIFY(page);
    m_panel->runChoice(u"javascript:"_s + opener);
    QTRY_VERIFY_WITH_TIMEOUT(pageOpenedWindows().size() == 1, loadTimeout);
    QWebEngineView *opened = pageOpenedWindows().first();
    QTRY_COMPARE_WITH_TIMEOUT(opened->windowTitle(), caption, loadTimeout);
    const QRect available = opened->screen()->availableGeometry();
    QVERIFY(available.adjusted(8, 30, -8, -8).contains(opened->geometry()));
    QVERIFY(!opened->isFullScreen());
    QVERIFY(!(opened->windowFlags() & Qt::FramelessWindowHint));
    // The page's address in a read-only line above the page, which gets the rest.
    auto *line = opened->findChild<QLineEdit *>(u"addressLine"_s);
    QVERIFY(line);
    QVERIFY(line->isVisible());
    QVERIFY(line->isReadOnly());
    QTRY_VERIFY(line->text().startsWith(address));
    QCOMPARE(line->geometry(), QRect(0, 0, opened->width(), line->height()));
    QVERIFY(opened->focusProxy());
    QCOMPARE(opened->focusProxy()->geometry().top(), line->height());
    QCOMPARE(opened->focusProxy()->geometry().bottom(), opened->height() - 1);
}

void TestHostilePages::blankPopupWrittenTo_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("action");
    QTest::newRow("document.write, clicked") << u"/blank.html?write"_s << u"click"_s;
    QTest::newRow("document.write, chosen") << u"/blank.html?write"_s << u"choice"_s;
    QTest::newRow("body.innerHTML of about:blank, clicked") << u"/blank.html?inner"_s
                                                            << u"click"_s;
    QTest::newRow("body.innerHTML of about:blank, chosen") << u"/blank.html?inner"_s
                                                           << u"choice"_s;
}

void TestHostilePages::blankPopupWrittenTo()
{
    QFETCH(QString, path);
    QFETCH(QString, action);
    QWebEnginePage *page = createPanel(path);
    QVERIFY(page);
    if (action == u"click"_s) {
        const QPoint at = centreOf(page, u"open"_s);
        QVERIFY(!at.isNull());
        QTest::mouseClick(viewOf(m_panel)->focusProxy(), Qt::LeftButton, {}, at);
    } else {
        m_panel->runChoice(u"javascript:window.fill();"_s);
    }
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"window.filled === true"_s).toBool(), true,
                              loadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(pageOpenedWindows().size(), 1, loadTimeout);
    QWebEngineView *opened = pageOpenedWindows().first();
    // What the opener wrote is what the window shows.
    const QString heading = u"document.querySelector('h1') ? "
                            "document.querySelector('h1').textContent : ''"_s;
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(opened->page(), heading).toString(), u"x"_s, loadTimeout);
    QTRY_COMPARE(opened->page()->title(), u"written"_s);
    QCOMPARE(evaluate(page, u"document.title"_s).toString(), u"blank"_s);
    // Named by the site that wrote it.
    QTRY_COMPARE(opened->windowTitle(), u"127.0.0.1 – written"_s);
    auto *addressLine = opened->findChild<QLineEdit *>(u"addressLine"_s);
    QVERIFY(addressLine);
    QCOMPARE(addressLine->text(), m_server.url(QString()).toString() + u" (about:blank)"_s);
}

void TestHostilePages::popupAfterTypingLeavesTheFocus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("windows");
    QTest::newRow("the page opens a window after the first key") << u"/typing.html"_s << 1;
    QTest::newRow("the same typing with no window") << u"/typing.html?alone"_s << 0;
    QTest::newRow("the page opens a window on Enter") << u"/typing.html?enter"_s << 1;
}

void TestHostilePages::popupAfterTypingLeavesTheFocus()
{
    QFETCH(QString, path);
    QFETCH(int, windows);
    QWebEnginePage *page = createPanel(path);
    QVERIFY(page);
    QWebEngineView *view = viewOf(m_panel);
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    QTRY_VERIFY(view->focusProxy());
    view->focusProxy()->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(page, u"document.hasFocus() && document.activeElement.id"_s).toString(),
            u"password"_s, loadTimeout);
    // Typed on the display, as a user types: each key goes wherever the keyboard focus is then.
    const auto type = [](const QString &text) {
        QProcess typist;
        typist.start(u"xdotool"_s, { u"type"_s, u"--delay"_s, u"40"_s, text });
        // The engine answers on this thread: wait without blocking it.
        return typist.waitForStarted()
                && QTest::qWaitFor([&] { return typist.state() == QProcess::NotRunning; },
                                   loadTimeout)
                && typist.exitCode() == 0;
    };
    const auto key = [](const QString &name) {
        QProcess typist;
        typist.start(u"xdotool"_s, { u"key"_s, name });
        return typist.waitForStarted()
                && QTest::qWaitFor([&] { return typist.state() == QProcess::NotRunning; },
                                   loadTimeout)
                && typist.exitCode() == 0;
    };
    // Some engines drop the first keys after a page has shown; type until one arrives.
    const QString fieldValue = u"document.getElementById('password').value"_s;
    QVERIFY(QTest::qWaitFor(
            [&] { return type(u"z"_s) && !evaluate(page, fieldValue).toString().isEmpty(); },
            loadTimeout));
    QCOMPARE(evaluate(page, u"window.arm()"_s).toBool(), true);
    // Enter, in the middle, goes to the field as any key does.
    const QString typed = u"abcdefghijklmnopqrstuvwx"_s;
    QVERIFY(type(typed.left(12)));
    QVERIFY(key(u"Return"_s));
    QVERIFY(type(typed.mid(12)));
    // A key press counts as the user's action, so the timer's window may open, but it is not
    // the user's doing: it opens behind, without the keyboard.
    QTRY_COMPARE_WITH_TIMEOUT(pageOpenedWindows().size(), windows, loadTimeout);
    if (windows > 0)
        QVERIFY(pageOpenedWindows().first()->testAttribute(Qt::WA_ShowWithoutActivating));
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, fieldValue).toString(), typed, loadTimeout);
    QCOMPARE(QApplication::activeWindow(), m_host.get());
}

void TestHostilePages::crashLoopEnds_data()
{
    QTest::addColumn<int>("steadyAfterMs");
    QTest::addColumn<int>("kills");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("dies soon after every load: 3 reloads, then the stopped page")
            << 60000 << 4 << true;
    QTest::newRow("dies after being shown a while: reloaded every time") << 0 << 6 << false;
}

void TestHostilePages::crashLoopEnds()
{
    QFETCH(int, steadyAfterMs);
    QFETCH(int, kills);
    QFETCH(bool, stopped);
    QWebEnginePage *page = createPanel(u"/crashing.html"_s, { .steadyAfterMs = steadyAfterMs });
    QVERIFY(page);
    const qsizetype first = m_server.requests().count(u"/crashing.html"_s);

    for (int kill = 0; kill < kills; ++kill) {
        QTRY_VERIFY_WITH_TIMEOUT(page->renderProcessPid() > 0, loadTimeout);
        QSignalSpy terminated(page, &QWebEnginePage::renderProcessTerminated);
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        QVERIFY(killProcess(page->renderProcessPid()));
        QTRY_VERIFY_WITH_TIMEOUT(!terminated.isEmpty(), loadTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), loadTimeout);
    }
    const qsizetype reloads = m_server.requests().count(u"/crashing.html"_s) - first;
    if (!stopped) {
        QCOMPARE(reloads, kills);
        QCOMPARE(page->title(), u"crashing"_s);
        return;
    }
    QCOMPARE(reloads, RendererRecovery::maxQuickReloads);
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"此页面已停止运行"_s, loadTimeout);
    // The program's page names the page that stopped, as the corner shows it.
    QTRY_COMPARE(m_panel->shownAddress(), m_server.url(u"/crashing.html"_s));
    // Its link loads the page again.
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    evaluate(page, u"document.getElementById('reload').click()"_s);
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"crashing"_s, loadTimeout);
    QCOMPARE(m_server.requests().count(u"/crashing.html"_s) - first, reloads + 1);
}

void TestHostilePages::otherProgramsOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QList<QUrl>>("opened");
    const QList<QUrl> mail { QUrl(u"mailto:someone@example.org"_s) };
    QTest::newRow("a click, answered with Cancel") << u"/mail.html"_s << false << QList<QUrl>();
    QTest::newRow("a click, answered with OK") << u"/mail.html"_s << true << mail;
    // The page's own try comes first; the click after it shows that the program has had it.
    QTest::newRow("the page by itself, then a click answered with OK")
            << u"/mail.html?by-itself"_s << true << mail;
}

void TestHostilePages::otherProgramsOnlyWhenAsked()
{
    QFETCH(QString, path);
    QFETCH(bool, agree);
    QFETCH(QList<QUrl>, opened);
    DefaultBrowserRecorder desktop({ u"mailto"_s });
    QWebEnginePage *page = createPanel(path);
    QVERIFY(page);
    QString question;
    PageDialogResponder responder([&](QDialog *dialog, int) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (!box)
            return;
        question = box->text();
        // Nothing is handed on while the question is open.
        if (!desktop.opened().isEmpty())
            question.clear();
        const QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *button : buttons) {
            if (box->buttonRole(button)
                == (agree ? QMessageBox::AcceptRole : QMessageBox::RejectRole)) {
                button->click();
                return;
            }
        }
    });
    const QPoint at = centreOf(page, u"mail"_s);
    QTest::mouseClick(viewOf(m_panel)->focusProxy(), Qt::LeftButton, {}, at);
    QTRY_COMPARE_WITH_TIMEOUT(responder.seen(), 1, loadTimeout);
    QTRY_VERIFY(openPageDialogs().isEmpty());
    // Each question waits for the desktop to name the program (an xdg-mime run of its own):
    // once none is left running, any question there was to ask has been asked.
    QTRY_VERIFY_WITH_TIMEOUT(QCoreApplication::instance()
                                     ->findChildren<QProcess *>(Qt::FindDirectChildrenOnly)
                                     .isEmpty(),
                             loadTimeout);
    QTRY_VERIFY(openPageDialogs().isEmpty());
    QCOMPARE(responder.seen(), 1);
    QVERIFY2(question.contains(u"mailto:someone@example.org"_s), qPrintable(question));
    QCOMPARE(desktop.opened(), opened);
}

void TestHostilePages::filesOnlyWhereTheUserChose_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("save");
    QTest::newRow("download, cancelled") << u"download"_s << false;
    QTest::newRow("download, saved") << u"download"_s << true;
    QTest::newRow("save page, cancelled") << u"page"_s << false;
    QTest::newRow("save page, saved") << u"page"_s << true;
}

void TestHostilePages::filesOnlyWhereTheUserChose()
{
    QFETCH(QString, what);
    QFETCH(bool, save);
    QTemporaryDir chosenFolder;
    QWebEnginePage *page = createPanel(u"/download.html"_s);
    QVERIFY(page);
    const QStringList homeBefore = MarovineProcess::writtenUnder(m_home.path());
    QVERIFY(!QFileInfo::exists(m_home.filePath(u"Downloads"_s)));

    const QString target = chosenFolder.filePath(u"chosen"_s);
    QString startedIn;
    QStringList writtenBeforeChosen;
    PageDialogResponder responder([&](QDialog *dialog, int) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return;
        startedIn = files->directory().absolutePath();
        writtenBeforeChosen = engineTemporaryFiles();
        if (save) {
            files->selectFile(target);
            // QFileDialog's own accept, which takes the chosen name.
            static_cast<QDialog *>(files)->accept();
        } else {
            files->reject();
        }
    });
    if (what == u"download"_s) {
        QTest::mouseClick(viewOf(m_panel)->focusProxy(), Qt::LeftButton, {},
                          centreOf(page, u"file"_s));
    } else {
        page->triggerAction(QWebEnginePage::SavePage);
    }
    QTRY_COMPARE_WITH_TIMEOUT(responder.seen(), 1, loadTimeout);
    // It starts in the home folder, as there is no download folder, and makes none.
    QCOMPARE(startedIn, QDir(m_home.path()).absolutePath());
    // Nothing of the file is on the disk while the user has not chosen.
    QVERIFY2(writtenBeforeChosen.isEmpty(), qPrintable(writtenBeforeChosen.join(u' ')));
    QTRY_VERIFY(openPageDialogs().isEmpty());
    if (save) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), loadTimeout);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY2(content.contains(what == u"download"_s ? "downloaded content" : "download page"),
                 content.constData());
    } else {
        // The link's download was asked about and cancelled while the user chose; the page is
        // asked for only once a place is chosen.
        QVERIFY(downloadsSettled(what == u"download"_s ? 1 : 0));
        QCOMPARE(filesUnder(chosenFolder.path()), QStringList());
    }
    const QStringList homeAfter = MarovineProcess::writtenUnder(m_home.path());
    QVERIFY2(homeAfter == homeBefore, qPrintable(homeAfter.join(u' ')));
}

void TestHostilePages::downloadsOnlyFromAnAction_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("click");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("ten from frames, by themselves") << u"/download.html?by-itself"_s << false << 0;
    QTest::newRow("ten from frames, from one click") << u"/download.html"_s << true << 1;
}

void TestHostilePages::downloadsOnlyFromAnAction()
{
    QFETCH(QString, path);
    QFETCH(bool, click);
    QFETCH(int, dialogs);
    PageDialogResponder responder([](QDialog *dialog, int) { dialog->reject(); });
    const qsizetype before = m_server.requests().filter(u"/file.txt?"_s).size();
    QWebEnginePage *page = createPanel(path);
    QVERIFY(page);
    if (click)
        QTest::mouseClick(viewOf(m_panel)->focusProxy(), Qt::LeftButton, {},
                          centreOf(page, u"ten"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().filter(u"/file.txt?"_s).size() - before, 10,
                              loadTimeout);
    QVERIFY(downloadsSettled(10));
    QCOMPARE(responder.seen(), dialogs);
    QTRY_VERIFY(openPageDialogs().isEmpty());
    // The engine may have begun receiving a download into a temporary file, which it removes
    // on its own time once the download is cancelled.
    QTRY_COMPARE_WITH_TIMEOUT(engineTemporaryFiles(), QStringList(), loadTimeout);
    QCOMPARE(MarovineProcess::writtenUnder(m_home.path()), QStringList());
}

void TestHostilePages::signInAsks_data()
{
    QTest::addColumn<bool>("signIn");
    QTest::newRow("Cancel stops the request") << false;
    QTest::newRow("the right name and password") << true;
}

void TestHostilePages::signInAsks()
{
    QFETCH(bool, signIn);
    const qsizetype before = m_server.requests().count(u"/private.html"_s);
    m_host = std::make_unique<QWidget>();
    m_host->resize(800, 600);
    m_panel = new BrowserPanel(m_host.get());
    m_panel->resize(780, 580);
    m_panel->setUrl(m_server.url(u"/private.html"_s).toString());
    QVERIFY(m_panel->create(createWebEngine()));
    QSignalSpy loaded(viewOf(m_panel), &QWebEngineView::loadFinished);
    bool hidden = false;
    bool worded = false;
    PageDialogResponder responder([&](QDialog *dialog, int) {
        auto *user = dialog->findChild<QLineEdit *>(u"user"_s);
        auto *password = dialog->findChild<QLineEdit *>(u"password"_s);
        if (!user || !password)
            return;
        hidden = password->echoMode() == QLineEdit::Password;
        // Who asks, in the program's words; the server's realm apart, as the site's.
        const auto *message = dialog->findChild<QLabel *>(u"message"_s);
        const auto *realm = dialog->findChild<QLabel *>(u"realm"_s);
        worded = message && realm
                && message->text() == u"网站 127.0.0.1 要求输入用户名和密码。"_s
                && realm->text() == u"space"_s;
        if (signIn) {
            user->setText(u"user"_s);
            password->setText(u"secret"_s);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    m_host->show();
    QTRY_COMPARE_WITH_TIMEOUT(responder.seen(), 1, loadTimeout);
    QVERIFY(hidden);
    QVERIFY(worded);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), loadTimeout);
    QWebEnginePage *page = viewOf(m_panel)->page();
    if (signIn) {
        QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"private"_s, loadTimeout);
        QCOMPARE(m_server.requests().count(u"/private.html"_s) - before, 2);
    } else {
        // One try, no retries without a name: none before the next page either.
        m_panel->setUrl(m_server.url(u"/other.html"_s).toString());
        QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"other"_s, loadTimeout);
        QCOMPARE(m_server.requests().count(u"/private.html"_s) - before, 1);
        QCOMPARE(responder.seen(), 1);
        QVERIFY(openPageDialogs().isEmpty());
    }
}

void TestHostilePages::signInOnlyForThePageShown_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("prompts");
    QTest::newRow("a frame of another site, by itself") << u"/framed.html?other=%1"_s << 0 << 0;
    QTest::newRow("a frame of the same site, by itself") << u"/framed.html?same"_s << 0 << 0;
    // The third within the stretch offers to stop them; taken, the fourth click asks nothing.
    QTest::newRow("a frame after each click, again and again") << u"/framed.html"_s << 4 << 3;
}

void TestHostilePages::signInOnlyForThePageShown()
{
    QFETCH(QString, path);
    QFETCH(int, clicks);
    QFETCH(int, prompts);
    if (path.contains(u"%1"_s)) {
        // The same server under another name: another site to the engine.
        QUrl other = m_server.url(u"/private.html"_s);
        other.setHost(u"localhost"_s);
        path = path.arg(QString::fromLatin1(QUrl::toPercentEncoding(other.toString())));
    }
    QList<bool> offered;
    PageDialogResponder responder([&](QDialog *dialog, int) {
        offered.append(askForNoMoreDialogs(dialog));
        dialog->reject();
    });
    const qsizetype before = m_server.requests().filter(u"/private.html"_s).size();
    QWebEnginePage *page = createPanel(path);
    QVERIFY(page);
    for (int click = 0; click < clicks; ++click) {
        const qsizetype asked = m_server.requests().filter(u"/private.html"_s).size();
        QTest::mouseClick(viewOf(m_panel)->focusProxy(), Qt::LeftButton, {},
                          centreOf(page, u"again"_s));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requests().filter(u"/private.html"_s).size() > asked,
                                 loadTimeout);
        QTRY_VERIFY(openPageDialogs().isEmpty());
    }
    // The server was asked each time, and answered 401; each frame has loaded after it.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests().filter(u"/private.html"_s).size() > before,
                             loadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"window.framesLoaded"_s).toInt(),
                              clicks > 0 ? clicks : 1, loadTimeout);
    QTRY_VERIFY(openPageDialogs().isEmpty());
    QCOMPARE(responder.seen(), prompts);
    if (prompts == 3)
        QCOMPARE(offered, (QList<bool> { false, false, true }));
    QVERIFY(openPageDialogs().isEmpty());
}

void TestHostilePages::permissionRequestsSettle_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("notifications") << u"notifications"_s;
    QTest::newRow("location") << u"geolocation"_s;
    QTest::newRow("camera") << u"camera"_s;
}

void TestHostilePages::permissionRequestsSettle()
{
    QFETCH(QString, what);
    QWebEnginePage *page = createPanel(u"/ask.html"_s);
    QVERIFY(page);
    // From the user's choice, as a page would ask after a click.
    m_panel->runChoice(u"javascript:window.ask.%1();"_s.arg(what));
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"window.answer"_s).toString(), u"denied"_s, 10000);
}

void TestHostilePages::programResourcesOutOfReach_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("path");
    const QList<std::pair<QString, QString>> ways {
        { u"image"_s, u"/icons/16x16/marovine.png"_s }, { u"script"_s, u"/pages/stopped.html"_s },
        { u"fetch"_s, u"/pages/stopped.html"_s },       { u"frame"_s, u"/pages/stopped.html"_s },
        { u"navigation"_s, u"/pages/stopped.html"_s },
    };
    for (const QString &kind : { u"page"_s, u"blob"_s, u"data"_s, u"blank"_s }) {
        for (const auto &[way, path] : ways) {
            // A written frame that goes elsewhere is not seen to go (its timers outlive it), so
            // the try could not tell; its address is the page's own, tried above.
            if (kind == u"blank"_s && way == u"navigation"_s)
                continue;
            QTest::addRow("%s from %s", qPrintable(way), qPrintable(kind)) << kind << way << path;
        }
    }
}

void TestHostilePages::programResourcesOutOfReach()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(QString, path);
    QWebEnginePage *page = createPanel(u"/probe.html"_s);
    QVERIFY(page);
    const auto probe = [&](const QString &address) -> QString {
        // The answer comes in a promise, which runJavaScript() does not wait for.
        evaluate(page, u"window.outcome = undefined; window.probeFrom('%1', '%2', '%3')"
                       ".then(function (what) { window.outcome = what; }); 0"_s
                               .arg(kind, way, address));
        QString outcome;
        if (!QTest::qWaitFor(
                    [&] {
                        outcome = evaluate(page, u"window.outcome"_s).toString();
                        return !outcome.isEmpty()
                                || page->url() != m_server.url(u"/probe.html"_s);
                    },
                    loadTimeout))
            return u"no answer"_s;
        // A page that went elsewhere is brought back for the next try.
        if (page->url() != m_server.url(u"/probe.html"_s)) {
            QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
            page->load(m_server.url(u"/probe.html"_s));
            loaded.wait(loadTimeout);
            return u"left for "_s + page->url().scheme() + u' ' + outcome;
        }
        return outcome;
    };
    const QString program = probe(u"qrc:"_s + path);
    // The same try at an address of a scheme nobody has: whatever the page sees of it is what it
    // must see of the program's.
    const QString unknown = probe(u"nosuchscheme:"_s + path);
    // And where the same file can be had, the page sees it: the try can tell.
    const QString served = probe(m_server.url(path).toString());
    QCOMPARE(program, unknown);
    QVERIFY2(program != served, qPrintable(served));
}

void TestHostilePages::programPagesNotByALink_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("in the page") << QString();
    QTest::newRow("in a new window") << u"_blank"_s;
}

void TestHostilePages::programPagesNotByALink()
{
    QFETCH(QString, target);
    // Nothing is handed to the desktop either.
    DefaultBrowserRecorder desktop({ u"qrc"_s });
    QWebEnginePage *page = createPanel(u"/probe.html"_s);
    QVERIFY(page);
    evaluate(page, u"const link = document.getElementById('link');"
                   " link.href = 'qrc:/pages/stopped.html'; link.target = '%1'; 0"_s
                           .arg(target));
    QSignalSpy loads(page, &QWebEnginePage::loadStarted);
    QTest::mouseClick(viewOf(m_panel)->focusProxy(), Qt::LeftButton, {},
                      centreOf(page, u"link"_s));
    QTest::qWait(1500);
    QCOMPARE(page->url(), m_server.url(u"/probe.html"_s));
    QCOMPARE(page->title(), u"probe"_s);
    QCOMPARE(loads.size(), 0);
    QVERIFY(openPageDialogs().isEmpty());
    QCOMPARE(desktop.opened(), QList<QUrl>());
    const QList<QWebEngineView *> windows = pageOpenedWindows();
    for (QWebEngineView *window : windows)
        QVERIFY2(window->url().scheme() != u"qrc"_s && window->title() != u"此页面已停止运行"_s,
                 qPrintable(window->url().toString()));
}

MAROVINE_TEST_MAIN(TestHostilePages)
#include "tst_hostilepages.moc"
