// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "accessibilitybus.h"
#include "catalogue/decorationcatalogue.h"
#include "frameddisplay.h"
#include "marovineprocess.h"
#include "screenreader.h"
#include "testmain.h"

#include <QTest>

// What the real Orca says while a user works the program by keyboard alone, each row a path a
// blind user takes: the keys of each step, and what Orca must have said once the step is done.
// Orca runs headless on the row's own display and buses (tests/common/screenreader.h); its
// words are its English ones.

namespace {

constexpr int startTimeout = 60000;

const QByteArray loginPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body>
<h1>QQ空间登录</h1>
<form><label for="account">帐号</label><input id="account" type="text">
<label for="password">密码</label><input id="password" type="password">
<button type="button">登录</button></form>
<script>window.addEventListener('load', function () { fetch('/loaded'); });</script>
</body></html>)");

// A page that goes on, once loaded, to an address where nothing answers: the program's own
// error page takes its place.
const QByteArray goneOnPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body>
<p>去别处</p>
<script>window.addEventListener('load', function () {
  fetch('/loaded').then(function () { location.href = 'http://127.0.0.1:9/gone.html'; });
});</script>
</body></html>)");

// A link to another page of the site, and a decoration's status line that a button fills, thirty
// times in a row (as a page that floods the screen reader would), the last time with a long text.
const QByteArray linkAndStatusPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body>
<a href="/welcome.html">欢迎</a>
<button type="button" id="add">添加</button>
<div role="status" id="status"></div>
<script>
document.getElementById('add').addEventListener('click', function () {
  for (let i = 1; i <= 30; ++i)
    setTimeout(function () {
      // The last one far too long to be read out whole.
      document.getElementById('status').textContent = '已添加装扮 ' + i + (i < 30 ? '' : 'x'.repeat(300));
    }, i * 20);
});
// The page's own scripts cannot reach the program's announcer.
if (window.qt || window.QWebChannel)
  fetch('/reached');
window.addEventListener('load', function () { fetch('/loaded'); });
</script>
</body></html>)");

const QByteArray welcomePage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>欢迎页</title></head><body><p>欢迎</p></body></html>)");

// An element for each question a page can bring up from the keyboard, and a link that opens a
// window, in the order Tab reaches them.
const QByteArray dialogsPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body>
<a href="/opened.html" target="_blank">新窗口链接</a>
<button type="button" onclick="alert('装扮已过期')">提醒</button>
<button type="button" onclick="confirm('确定要换掉装扮吗')">换装</button>
<a href="/file.txt">下载</a>
<button type="button" onclick="fetch('/private.txt?' + Date.now())">验证</button>
<script>window.addEventListener('load', function () { fetch('/loaded'); });</script>
</body></html>)html");

// The page the link opens: its field has the keyboard, and tells the server what it is given.
const QByteArray openedPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>opened</title></head><body>
<input id="there" type="text" aria-label="留言" autofocus>
<script>
const there = document.getElementById('there');
there.addEventListener('input', function () { fetch('/typed-there?' + there.value); });
</script></body></html>)html");

// A step: keys pressed one after the other, then what Orca says for them, as a pattern; an empty
// pattern waits only until Orca has fallen silent.
struct Step
{
    QStringList keys;
    QString heard;
};

// What the program wrote to its standard error but for what it always writes: as root, Chromium's
// word that it runs without its sandbox, Qt WebEngine's description of its graphics, and two
// words of Qt 6.8's AT-SPI bridge to Orca 48: that it sends no window:destroy events, which Orca
// asks for, and that an accessible Orca asks after is gone (one of a page just replaced). Qt's
// bridge also gives the screen reader only a moment to answer for each key (a D-Bus call with a
// short timeout in QSpiApplication) before it hands the key on anyway; on a busy machine Orca
// answers late, and the bridge says so twice, for the call and for the late answer.
QByteArray unexpectedOutput(const QByteArray &output)
{
    static const QRegularExpression engineLine(u"^(\\s*|  \\*  .*|[A-Za-z ]+:( .*)?)$"_s);
    QByteArray unexpected;
    bool engineContext = false;
    const QList<QByteArray> lines = output.split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("qt.webenginecontext:")) {
            engineContext = true;
            continue;
        }
        if (engineContext && engineLine.match(QString::fromUtf8(line)).hasMatch())
            continue;
        engineContext = false;
        if (line == "Sandboxing disabled by user." || line.isEmpty()
            || line == R"(qt.accessibility.atspi: Subscription string not handled: "Window:Destroy:")"
            || line.startsWith("qt.accessibility.atspi: Could not find accessible on path: ")
            || line.startsWith(R"(QSpiApplication::keyEventError  "org.freedesktop.DBus.Error.NoReply")")
            || line == "QSpiApplication::notifyKeyboardListenerCallback with no queued key called")
            continue;
        unexpected += line + '\n';
    }
    return unexpected;
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestScreenReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void spoken_data();
    void spoken();
};

void TestScreenReader::spoken_data()
{
    QTest::addColumn<bool>("signIn");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QList<Step>>("steps");
    // Characters that must never be heard on the row's path.
    QTest::addColumn<QString>("secret");
    // What may be heard at most once or twice (a flood held back), and whether the row needs
    // Qt's announcements (Qt 6.8).
    QTest::addColumn<QString>("heardAtMostTwice");
    QTest::addColumn<bool>("announcements");
    // A request the page must have made by the end (what was typed went where it should).
    QTest::addColumn<QString>("requested");

    const DecorationCatalogue &catalogue = DecorationCatalogue::instance();
    const QString firstTitle = catalogue.category(1)->caption().toString();
    const QString firstItem = catalogue.item(1, 1)->caption().toString();

    // The program's own sign-in dialog, which the first page asks for.
    QTest::newRow("sign-in dialog: a password is never heard")
            << true << loginPage
            << QList<Step> { { { u"u"_s, u"s"_s, u"e"_s, u"r"_s }, u"^r$"_s },
                             { { u"Tab"_s }, u"密码.*password text"_s },
                             { { u"Z"_s, u"J"_s, u"K"_s, u"x"_s, u"BackSpace"_s }, {} },
                             { { u"Tab"_s }, {} } }
            << u"ZJK"_s << QString() << false << QString();
    QTest::newRow("login by Tab: fields named, a password never heard")
            << false << loginPage
            << QList<Step> { { { u"Tab"_s }, u"帐号"_s },
                             { { u"u"_s, u"s"_s, u"e"_s, u"r"_s }, {} },
                             { { u"Tab"_s }, u"密码"_s },
                             { { u"Z"_s, u"J"_s, u"K"_s, u"x"_s, u"BackSpace"_s }, {} },
                             { { u"Tab"_s }, u"登录.*button"_s } }
            << u"ZJK"_s << QString() << false << QString();
    QTest::newRow("a menu choice, and the field named again")
            << false << loginPage
            << QList<Step> { { { u"Tab"_s }, u"帐号"_s },
                             { { u"alt"_s }, firstTitle },
                             { { u"Down"_s }, QRegularExpression::escape(firstItem) },
                             { { u"Return"_s }, u"帐号"_s } }
            << QString() << QString() << false << QString();
    // Past the last element Tab goes round to the first, and Orca names it, both ways round.
    QTest::newRow("Tab going round names the first element")
            << false << loginPage
            << QList<Step> { { { u"Tab"_s }, u"帐号"_s },
                             { { u"Tab"_s }, u"密码"_s },
                             { { u"Tab"_s }, u"登录.*button"_s },
                             { { u"Tab"_s }, u"^帐号"_s },
                             { { u"shift+Tab"_s }, u"^登录.*button"_s } }
            << QString() << QString() << false << QString();
    QTest::newRow("the error page's link is reached by Tab and named")
            << false << goneOnPage
            << QList<Step> { { { u"Tab"_s }, u"^重新加载.*link"_s } }
            << QString() << QString() << false << QString();
    // As a browser says it once a page is in. Qt before 6.8 has no QAccessibleAnnouncementEvent
    // (added in 6.8.0): there the new page's document is named as it takes the keyboard. Either
    // way where the keyboard is, asked, is on it.
    QTest::newRow("a newly loaded page is announced")
            << false << linkAndStatusPage
            << QList<Step> { { { u"Tab"_s }, u"欢迎.*link"_s },
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
                             { { u"Return"_s }, u"^载入 欢迎页 完成$"_s },
#else
                             { { u"Return"_s }, u"^欢迎页 document web"_s },
#endif
                             { { u"KP_Enter"_s }, u"欢迎页"_s } }
            << QString() << QString() << false << QString();
    QTest::newRow("a live region is heard, a flood of it held back")
            << false << linkAndStatusPage
            << QList<Step> { { { u"Tab"_s, u"Tab"_s }, u"添加.*button"_s },
                             // The newest text, cut to 200 characters.
                             { { u"space"_s }, u"^已添加装扮 30x{192}$"_s } }
            << QString() << u"已添加装扮"_s << true << QString();
    // A page's question is spoken with its message as it opens, as a message box is; once it is
    // answered, the keyboard is back on the element that asked, and Orca names it. Orca 43 calls
    // a button a "push button", Orca 48 a "button"; Orca 48 says the dialog's description (the
    // page's message) twice over, once as the dialog's text and once more after it.
    QTest::newRow("a page alert: its message heard, then the button named again")
            << false << dialogsPage
            << QList<Step> { { { u"Tab"_s, u"Tab"_s }, u"^提醒 (push )?button"_s },
                             { { u"Return"_s },
                               u"^127\\.0\\.0\\.1 上的网页显示 dialog 装扮已过期( 装扮已过期)?\\.?$"_s },
                             { { u"Return"_s }, u"^提醒 (push )?button"_s } }
            << QString() << QString() << false << QString();
    QTest::newRow("a page confirm: its message heard, then the button named again")
            << false << dialogsPage
            << QList<Step> { { { u"Tab"_s, u"Tab"_s, u"Tab"_s }, u"^换装 (push )?button"_s },
                             { { u"Return"_s },
                               u"^127\\.0\\.0\\.1 上的网页显示 dialog 确定要换掉装扮吗( 确定要换掉装扮吗)?\\.?$"_s },
                             { { u"Escape"_s }, u"^换装 (push )?button"_s } }
            << QString() << QString() << false << QString();
    QTest::newRow("the download question, then the link named again")
            << false << dialogsPage
            << QList<Step> { { { u"Tab"_s, u"Tab"_s, u"Tab"_s, u"Tab"_s }, u"^下载 link"_s },
                             { { u"Return"_s }, u"^保存文件 dialog"_s },
                             { { u"Escape"_s }, u"^下载 link"_s } }
            << QString() << QString() << false << QString();
    QTest::newRow("the sign-in a button asks for, then the button named again")
            << false << dialogsPage
            << QList<Step> { { { u"Tab"_s, u"Tab"_s, u"Tab"_s, u"Tab"_s, u"Tab"_s },
                               u"^验证 (push )?button"_s },
                             { { u"Return"_s },
                               u"^需要登录 dialog 网站 127\\.0\\.0\\.1 要求输入用户名和密码。"_s },
                             { { u"Escape"_s }, u"^验证 (push )?button"_s } }
            << QString() << QString() << false << QString();
    // The site is heard whenever the user asks: Orca's title of the window (Orca+KP Enter) is the
    // window's name, which holds the site, on the page and in the menus alike.
    const QString titleWithSite =
            u"^Marovine \\| https://maker\\.example\\.org/ – 网站 http://127\\.0\\.0\\.1:\\d+$"_s;
    QTest::newRow("the site heard in the window's title, on the page and in a menu")
            << false << loginPage
            << QList<Step> { { { u"Insert+KP_Enter"_s }, titleWithSite },
                             { { u"Tab"_s }, u"帐号"_s },
                             { { u"Insert+KP_Enter"_s }, titleWithSite },
                             { { u"alt"_s }, firstTitle },
                             { { u"Insert+KP_Enter"_s }, titleWithSite } }
            << QString() << QString() << false << QString();
    // Enter on a link is the user's act: the window it opens is announced by its caption, keeps
    // the keyboard (what is typed goes into its page), and where the keyboard is, asked, is in it.
    // The window takes the keyboard once its caption names the site, which may be before its
    // page's title has come: it is announced by its site at least.
    QTest::newRow("a window from Enter on a link: announced, and typed into")
            << false << dialogsPage
            << QList<Step> { { { u"Tab"_s }, u"^新窗口链接 link"_s },
                             { { u"Return"_s }, u"^127\\.0\\.0\\.1( – opened)?\\.?$"_s },
                             { { u"w"_s }, {} },
                             { { u"KP_Enter"_s }, u"^留言 text"_s },
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
                             // To AT-SPI a page's window is a filler (the engine's view is
                             // the window itself): Orca 48's script for Qt takes a top-level
                             // object for the window whatever its role, Orca 43 looks for a
                             // frame and says nothing.
                             { { u"Insert+KP_Enter"_s }, u"^127\\.0\\.0\\.1 – opened$"_s },
#endif
                           }
            << QString() << QString() << false << u"/typed-there?w"_s;
}

void TestScreenReader::spoken()
{
    QFETCH(bool, signIn);
    QFETCH(QByteArray, page);
    QFETCH(QList<Step>, steps);
    QFETCH(QString, secret);
    QFETCH(QString, heardAtMostTwice);
    QFETCH(bool, announcements);
    QFETCH(QString, requested);
    // Qt before 6.8 has no QAccessibleAnnouncementEvent (added in 6.8.0).
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (announcements)
        QSKIP("Qt before 6.8 has no announcement for assistive technology "
              "(QAccessibleAnnouncementEvent)");
#else
    Q_UNUSED(announcements);
#endif
    if (!ScreenReader::available())
        QSKIP("needs orca and speech-dispatcher (scripts/install-deps.sh installs them)");
    FramedDisplay framed;
    if (!framed.startForChildren())
        return;
    AccessibilityBus bus;
    QVERIFY2(bus.isUp(), "no accessibility bus");
    ScreenReader orca(bus);
    const QString notStarted = orca.start();
    QVERIFY2(notStarted.isEmpty(), qPrintable(notStarted));

    MarovineProcess program;
    program.process().setProcessEnvironment(bus.environment());
    program.captureErrorOutput();
    program.server().addPage(u"/welcome.html"_s, welcomePage);
    program.server().addPage(u"/opened.html"_s, openedPage);
    program.server().addPage(u"/file.txt"_s, QByteArrayLiteral("content"),
                             QByteArrayLiteral("application/octet-stream"),
                             QByteArrayLiteral("Content-Disposition: attachment; "
                                               "filename=\"file.txt\"\r\n"));
    program.server().addPage(u"/private.txt"_s, QByteArrayLiteral("inside"),
                             QByteArrayLiteral("text/plain"));
    program.server().requireCredentials(u"/private.txt"_s, QByteArrayLiteral("user:secret"));
    if (signIn) {
        program.server().addPage(program.spaceHomeUrl().path(), page);
        program.server().requireCredentials(program.spaceHomeUrl().path(),
                                            QByteArrayLiteral("user:ZJK"));
        QVERIFY(program.start());
        QVERIFY2(!program.waitForWindow(u"^需要登录$"_s).isEmpty(), qPrintable(program.describe()));
        QVERIFY2(orca.waitFor(QRegularExpression(u"需要登录"_s)) >= 0, orca.describe().constData());
    } else {
        const QString failed = program.startWithMainWindow(page, startTimeout);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(program.focusMainWindow());
        // The window is announced once the page is in the tree.
        QVERIFY2(orca.waitFor(QRegularExpression(u"Marovine"_s)) >= 0, orca.describe().constData());
    }
    if (page == goneOnPage) {
        // The error page is in the tree: what follows is heard on it.
        QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return !AccessibilityBus::findNode(
                                             bus.tree(u"Marovine"_s).value(u"tree"_s).toObject(),
                                             u"document web"_s, u"无法打开此页面"_s)
                                             .isEmpty();
                         },
                         30000),
                 "the error page did not reach the accessibility bus");
    }
    orca.waitForQuiet();

    for (const Step &step : std::as_const(steps)) {
        const qsizetype mark = orca.mark();
        QVERIFY(program.pressKeys(step.keys));
        if (step.heard.isEmpty()) {
            orca.waitForQuiet();
            continue;
        }
        const QRegularExpression heard(step.heard);
        const QByteArray failed = (step.keys.join(u' ') + u": "_s).toUtf8() + orca.describe(mark);
        QVERIFY2(orca.waitFor(heard, mark) >= 0, failed.constData());
        orca.waitForQuiet();
    }
    orca.waitForQuiet();
    const QStringList said = orca.utterances();
    for (const QString &utterance : said) {
        for (const QChar c : secret)
            QVERIFY2(!utterance.contains(c), orca.describe().constData());
    }
    if (!heardAtMostTwice.isEmpty()) {
        const qsizetype heard = std::count_if(said.cbegin(), said.cend(), [&](const QString &u) {
            return u.contains(heardAtMostTwice);
        });
        QVERIFY2(heard <= 2, orca.describe().constData());
    }
    if (!requested.isEmpty())
        QTRY_VERIFY2_WITH_TIMEOUT(program.server().requests().contains(requested),
                                  qPrintable(program.server().requests().join(u' ')), 20000);
    QVERIFY2(!program.server().requests().contains(u"/reached"_s),
             "the page's own scripts reached the program's announcer");
    const QByteArray unexpected = unexpectedOutput(program.errorOutput());
    QVERIFY2(unexpected.isEmpty(), unexpected.constData());
    program.process().kill();
    QVERIFY(program.waitForExit(10000));
}

MAROVINE_TEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
