// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/mainwindow.h"
#include "browser/browserpanel.h"
#include "catalogue/cataloguemenus.h"
#include "catalogue/decorationcatalogue.h"
#include "defaultbrowserrecorder.h"
#include "localserver.h"
#include "pagescript.h"
#include "menupointer.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

constexpr int pageTimeout = 30000;

// Every page keeps what its space_addItem was given, so a test can read it back.
const QByteArray recordingPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title>
<script>
window.calls = [];
window.space_addItem = function () {
    window.calls.push(Array.prototype.slice.call(arguments));
};
</script></head><body>space</body></html>)");

const QByteArray pageWithout = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>other</title>
<script>window.calls = [];</script></head><body>no decorations here</body></html>)");

const QByteArray throwingPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>refusing</title>
<script>
window.calls = [];
window.space_addItem = function () {
    window.calls.push(Array.prototype.slice.call(arguments));
    throw new Error('not logged in');
};
</script></head><body>refusing</body></html>)");

// A player: its space_addItem starts a short generated sound through an AudioContext and an
// <audio>, as music-player decorations do, and reports how the engine answered. With ?autoplay
// it tries the same on its own as soon as it loads.
const QByteArray playerPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>player</title>
<script>
window.calls = [];
window.report = '';
function tone() {
    const rate = 8000, samples = 800, bytes = new Uint8Array(44 + samples);
    const view = new DataView(bytes.buffer);
    const text = (at, s) => { for (let i = 0; i < s.length; ++i) bytes[at + i] = s.charCodeAt(i); };
    text(0, 'RIFF'); view.setUint32(4, 36 + samples, true); text(8, 'WAVEfmt ');
    view.setUint32(16, 16, true); view.setUint16(20, 1, true); view.setUint16(22, 1, true);
    view.setUint32(24, rate, true); view.setUint32(28, rate, true); view.setUint16(32, 1, true);
    view.setUint16(34, 8, true); text(36, 'data'); view.setUint32(40, samples, true);
    for (let i = 0; i < samples; ++i) bytes[44 + i] = 128 + 100 * Math.sin(i / 4);
    return URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' }));
}
function play() {
    const context = new AudioContext();
    const oscillator = context.createOscillator();
    oscillator.connect(context.destination);
    oscillator.start();
    oscillator.stop(context.currentTime + 0.1);
    context.resume();
    new Audio(tone()).play().then(() => 'play:ok', (error) => 'play:' + error.name)
        .then((played) => { window.report = played + ' context:' + context.state; });
}
window.space_addItem = function () {
    window.calls.push(Array.prototype.slice.call(arguments));
    play();
};
if (location.search === '?autoplay')
    addEventListener('load', play);
</script></head><body>player
<p><a id="away" href="player.html">the player on another site</a></p></body></html>)");

const DecorationCatalogue &catalogue()
{
    return DecorationCatalogue::instance();
}

// The arguments as the page's JSON.stringify writes them.
QString argsJson(const DecorationItem &item)
{
    QStringList parts;
    for (qint32 value : item.args())
        parts.append(QString::number(value));
    return u'[' + parts.join(u',') + u']';
}

QString callsJson(const QList<const DecorationItem *> &items)
{
    QStringList calls;
    for (const DecorationItem *item : items)
        calls.append(argsJson(*item));
    return u'[' + calls.join(u',') + u']';
}

} // namespace

class TestCatalogueDispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { failOnAnyWarning(); }
    void cleanup();

    void everyEntryThroughTheMenuBar();
    void burstOfChoicesArrivesInOrder();
    void failingPageLeavesTheProgramUsable_data();
    void failingPageLeavesTheProgramUsable();
    void playerChosenFromTheMenuPlays_data();
    void playerChosenFromTheMenuPlays();

private:
    void openWindow(const QString &path);
    QAction *entry(int category, int item) const;
    void chooseByMouse(int category, int item);
    QWebEnginePage *page() const;
    QStringList requestsSinceOpened() const { return m_server.requests().mid(m_requestsBefore); }
    QVariant evaluate(const QString &script) const { return ::evaluate(page(), script); }

    LocalServer m_server;
    DefaultBrowserRecorder m_defaultBrowser;
    std::unique_ptr<MainWindow> m_window;
    qsizetype m_requestsBefore = 0;
};

void TestCatalogueDispatch::initTestCase()
{
    QVERIFY(m_server.isListening());
    m_server.addPage(u"/space.html"_s, recordingPage);
    m_server.addPage(u"/without.html"_s, pageWithout);
    m_server.addPage(u"/throwing.html"_s, throwingPage);
    m_server.addPage(u"/player.html"_s, playerPage);
}

void TestCatalogueDispatch::cleanup()
{
    m_window.reset();
}

void TestCatalogueDispatch::openWindow(const QString &path)
{
    m_requestsBefore = m_server.requests().size();
    const Settings settings { m_server.url(path).toString(), m_server.url(u"/maker"_s).toString() };
    m_window = std::make_unique<MainWindow>(settings, createWebEngine);
    QVERIFY(m_window->isLoaded());
    auto *view = m_window->panel()->findChild<QWebEngineView *>();
    QVERIFY(view);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    m_window->showOverDisplay();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, pageTimeout);
    QCOMPARE(loaded.first().first().toBool(), true);
}

QWebEnginePage *TestCatalogueDispatch::page() const
{
    return m_window->panel()->findChild<QWebEngineView *>()->page();
}

QAction *TestCatalogueDispatch::entry(int category, int item) const
{
    return m_window->menuBar()->findChild<QAction *>(u"catalogue/%1/%2"_s.arg(category).arg(item));
}

// As a user does it: open the title, click the entry.
void TestCatalogueDispatch::chooseByMouse(int category, int item)
{
    QMenuBar *bar = m_window->menuBar();
    QAction *title = bar->actions().at(category - 1);
    QMenu *menu = title->menu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QTRY_VERIFY(menu->isVisible());
    QAction *action = entry(category, item);
    QVERIFY(action);
    const QRect at = menu->actionGeometry(action);
    QVERIFY2(menu->rect().contains(at), qPrintable(action->text()));
    QVERIFY2(clickMenuEntry(menu, action), qPrintable(action->text()));
    QTRY_VERIFY(!menu->isVisible());
}

void TestCatalogueDispatch::everyEntryThroughTheMenuBar()
{
    openWindow(u"/space.html"_s);
    const QUrl address = m_server.url(u"/space.html"_s);

    QList<const DecorationItem *> chosen;
    for (int c = 1; c <= catalogue().count(); ++c) {
        for (int i = 1; i <= catalogue().category(c)->count(); ++i) {
            chooseByMouse(c, i);
            if (QTest::currentTestFailed())
                return;
            chosen.append(catalogue().item(c, i));
        }
    }
    QCOMPARE(chosen.size(), 94);

    QTRY_COMPARE_WITH_TIMEOUT(evaluate(u"calls.length"_s).toInt(), 94, pageTimeout);
    QCOMPARE(evaluate(u"JSON.stringify(calls)"_s).toString(), callsJson(chosen));
    // The page is the one loaded at the start: same address, loaded once, nothing replaced it.
    QCOMPARE(evaluate(u"location.href"_s).toString(), address.toString());
    QCOMPARE(page()->url(), address);
    QCOMPARE(requestsSinceOpened().count(u"/space.html"_s), 1);
    QCOMPARE(m_window->panel()->url(), itemScriptFor(*chosen.last()));
}

void TestCatalogueDispatch::burstOfChoicesArrivesInOrder()
{
    openWindow(u"/space.html"_s);

    QList<std::pair<QAction *, const DecorationItem *>> entries;
    for (int c = 1; c <= catalogue().count(); ++c)
        for (int i = 1; i <= catalogue().category(c)->count(); ++i)
            entries.append({ entry(c, i), catalogue().item(c, i) });
    QCOMPARE(entries.size(), 94);

    // A stride prime to 94 takes the entries out of menu order and comes back to each of them;
    // every tenth choice repeats the one before it.
    QList<const DecorationItem *> chosen;
    int index = 0;
    for (int k = 0; k < 1000; ++k) {
        if (k % 10 != 9)
            index = (k * 37) % 94;
        const auto &[action, item] = entries.at(index);
        QVERIFY(action);
        action->trigger();
        chosen.append(item);
    }

    QTRY_COMPARE_WITH_TIMEOUT(evaluate(u"calls.length"_s).toInt(), 1000, pageTimeout);
    QCOMPARE(evaluate(u"JSON.stringify(calls)"_s).toString(), callsJson(chosen));
    QCOMPARE(requestsSinceOpened().count(u"/space.html"_s), 1);
}

void TestCatalogueDispatch::failingPageLeavesTheProgramUsable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QString>("engineReport");

    QTest::newRow("no space_addItem")
            << u"/without.html"_s << false << u": Uncaught TypeError: .*space_addItem.*"_s;
    QTest::newRow("space_addItem throws")
            << u"/throwing.html"_s << true << u": Uncaught Error: not logged in$"_s;
}

void TestCatalogueDispatch::failingPageLeavesTheProgramUsable()
{
    QFETCH(QString, path);
    QFETCH(bool, throws);
    QFETCH(QString, engineReport);

    openWindow(path);
    const QUrl address = m_server.url(path);
    const DecorationItem &first = *catalogue().item(1, 2);
    const DecorationItem &second = *catalogue().item(8, 3);

    // The engine reports the page's error to the page's console, which the program keeps in a
    // logging category that is off unless turned on, as here; the program adds nothing to it.
    QLoggingCategory::setFilterRules(u"marovine.page.console.info=true"_s);
    const auto categoryOff = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(engineReport));
    chooseByMouse(1, 2);
    if (QTest::currentTestFailed())
        return;
    // The page answers scripts after the failed one, so it has not been replaced or stopped.
    QCOMPARE(evaluate(u"location.href"_s).toString(), address.toString());

    // The next choice goes the usual way: to the same throwing function, or to one the page has
    // got meanwhile.
    if (throws)
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(engineReport));
    else
        evaluate(u"window.space_addItem = function () {"
                 " window.calls.push(Array.prototype.slice.call(arguments)); }; true"_s);
    chooseByMouse(8, 3);
    if (QTest::currentTestFailed())
        return;
    QList<const DecorationItem *> expected;
    if (throws)
        expected.append(&first);
    expected.append(&second);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(u"calls.length"_s).toInt(), int(expected.size()),
                              pageTimeout);
    QCOMPARE(evaluate(u"JSON.stringify(calls)"_s).toString(), callsJson(expected));

    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->isEnabled());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(page()->url(), address);
    QCOMPARE(requestsSinceOpened().count(path), 1);
    QCOMPARE(m_window->panel()->url(), itemScriptFor(second));
}

void TestCatalogueDispatch::playerChosenFromTheMenuPlays_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("clickAway");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("report");

    QTest::newRow("fresh page") << u"/player.html"_s << false << true
                                << u"play:ok context:running"_s;
    // The link leads from 127.0.0.1 to the same server as localhost: another site.
    QTest::newRow("after a clicked link to another site")
            << u"/player.html"_s << true << true << u"play:ok context:running"_s;
    QTest::newRow("no choice: the page on its own stays silent")
            << u"/player.html?autoplay"_s << false << false
            << u"play:NotAllowedError context:suspended"_s;
}

void TestCatalogueDispatch::playerChosenFromTheMenuPlays()
{
    QFETCH(QString, path);
    QFETCH(bool, clickAway);
    QFETCH(bool, choose);
    QFETCH(QString, report);

    openWindow(path);
    if (QTest::currentTestFailed())
        return;
    if (clickAway) {
        QUrl other = m_server.url(u"/player.html"_s);
        other.setHost(u"localhost"_s);
        evaluate(u"document.getElementById('away').href = '%1'; true"_s.arg(other.toString()));
        auto *view = m_window->panel()->findChild<QWebEngineView *>();
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        const QPoint link = centreOf(page(), u"away"_s);
        QVERIFY(!link.isNull());
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, link);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, pageTimeout);
        QCOMPARE(page()->url(), other);
        // The click was in the page before; the new page has had none.
        QCOMPARE(evaluate(u"navigator.userActivation.hasBeenActive"_s).toBool(), false);
    }
    if (choose) {
        chooseByMouse(2, 1);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(u"calls.length"_s).toInt(), 1, pageTimeout);
    }
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(u"report"_s).toString(), report, pageTimeout);
}

MAROVINE_TEST_MAIN(TestCatalogueDispatch)

#include "tst_cataloguedispatch.moc"
