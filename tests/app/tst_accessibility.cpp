// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "accessibilitybus.h"
#include "catalogue/decorationcatalogue.h"
#include "frameddisplay.h"
#include "help/aboutmenu.h"
#include "help/usagewindow.h"
#include "localserver.h"
#include "marovineprocess.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

constexpr int startTimeout = 60000;

const QByteArray loginPage = QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>space</title></head><body>
<h1>QQ空间登录</h1>
<form><label for="account">帐号</label><input id="account" type="text">
<label for="password">密码</label><input id="password" type="password">
<button type="button">登录</button></form>
<a href="/forgotten.html">忘记密码</a>
<script>window.addEventListener('load', function () { fetch('/loaded'); });</script>
</body></html>)");

// A link and a button that open a window, and a field whose page opens one when a q is typed.
// What is typed into the field, and into the window's, is sent to the server.
const QByteArray keysPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>keys</title></head><body>
<a id="link" href="/opened.html" target="_blank">新窗口链接</a>
<button type="button" onclick="window.open('/opened.html')">新窗口按钮</button>
<label for="field">输入</label><input id="field" type="text">
<script>
const field = document.getElementById('field');
field.addEventListener('keydown', function (event) {
    if (event.key === 'q')
        window.open('/opened.html');
});
field.addEventListener('input', function () { fetch('/typed?' + field.value); });
window.addEventListener('load', function () { fetch('/loaded'); });
</script></body></html>)html");

const QByteArray openedPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>opened</title></head><body>
<input id="there" type="text" autofocus>
<script>
const there = document.getElementById('there');
there.addEventListener('input', function () { fetch('/typed-there?' + there.value); });
</script></body></html>)html");

// An element for each dialog a page can bring up from the keyboard, after the field the form
// starts with; the page's title says which element the last key went to. A click anywhere on
// it opens the same page in a window of its own.
const QByteArray dialogsPage = QByteArrayLiteral(R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>dialogs</title></head><body>
<a id="open" href="#" target="_blank"
   style="position: fixed; left: 0; top: 0; right: 0; bottom: 0; z-index: 1">打开窗口</a>
<label for="account">帐号</label><input id="account" type="text">
<button id="alert" onclick="alert('提醒内容')">提醒</button>
<button id="signin" onclick="fetch('/private.txt?' + Date.now())">验证</button>
<a id="download" href="/file.txt">下载</a>
<input id="file" type="file" aria-label="附件">
<input id="colour" type="color" aria-label="颜色">
<script>
document.getElementById('open').href = location.pathname;
document.addEventListener('keydown', function (event) {
    if (event.key === 'k')
        document.title = 'key:' + (document.activeElement ? document.activeElement.id : 'none');
}, true);
window.addEventListener('load', function () { fetch('/loaded'); });
</script></body></html>)html");

QJsonObject pageDocument(const QJsonObject &tree)
{
    return AccessibilityBus::findNode(tree.value(u"tree"_s).toObject(), u"document web"_s,
                                      u"space"_s);
}

// A text field of that name: "text" (or "password text") in the roles of Qt 6.4's bridge,
// "entry" in those of some later ones.
bool isField(const QJsonObject &node, const QString &name)
{
    const QString role = node.value(u"role"_s).toString();
    return (role == u"text"_s || role == u"password text"_s || role == u"entry"_s
            || role == u"password entry"_s)
            && node.value(u"name"_s).toString() == name;
}

QRect extentsOf(const QJsonObject &node)
{
    const QJsonArray box = node.value(u"extents"_s).toArray();
    return box.size() == 4 ? QRect(box.at(0).toInt(), box.at(1).toInt(), box.at(2).toInt(),
                                   box.at(3).toInt())
                           : QRect();
}

// An element of that name; the engine of Qt 6.8 adds a file field's state to its name
// ("附件: No file chosen").
bool isNamed(const QJsonObject &node, const QString &name)
{
    const QString named = node.value(u"name"_s).toString();
    return named == name || named.startsWith(name + u": "_s);
}

QByteArray described(const QJsonObject &node)
{
    return node.isEmpty() ? QByteArrayLiteral("nothing")
                          : QJsonDocument(node).toJson(QJsonDocument::Compact);
}

// The first node, depth-first, for which found() holds.
QJsonObject findWhere(const QJsonObject &node, const std::function<bool(const QJsonObject &)> &found)
{
    if (found(node))
        return node;
    const QJsonArray children = node.value(u"children"_s).toArray();
    for (const QJsonValue &child : children) {
        const QJsonObject match = findWhere(child.toObject(), found);
        if (!match.isEmpty())
            return match;
    }
    return {};
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void pageReachesAScreenReader();
    void usageWindowReadsAsWritten();
    void focusComesBackToThePage_data();
    void focusComesBackToThePage();
    void focusComesBackAfterPageDialogs_data();
    void focusComesBackAfterPageDialogs();
    void signInPasswordStaysHidden();
    void siteIsHeardAndSeen_data();
    void siteIsHeardAndSeen();
    void windowFromTheKeyboard_data();
    void windowFromTheKeyboard();

private:
    void startOnBus(MarovineProcess &program, AccessibilityBus &bus);
    // Waits until the page's login form is on the accessibility bus.
    void waitForTheForm(AccessibilityBus &bus);
};

void TestAccessibility::startOnBus(MarovineProcess &program, AccessibilityBus &bus)
{
    QVERIFY2(bus.isUp(), "no accessibility bus");
    program.process().setProcessEnvironment(bus.environment());
    const QString failed = program.startWithMainWindow(loginPage, startTimeout);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestAccessibility::waitForTheForm(AccessibilityBus &bus)
{
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return !findWhere(pageDocument(bus.tree(u"Marovine"_s)),
                                           [](const QJsonObject &node) {
                                               return isField(node, u"密码"_s);
                                           })
                                         .isEmpty();
                     },
                     30000),
             "the page's password field did not reach the accessibility bus");
}

void TestAccessibility::pageReachesAScreenReader()
{
    AccessibilityBus bus;
    QVERIFY(bus.setScreenReaderEnabled(true));
    MarovineProcess program;
    startOnBus(program, bus);

    QJsonObject document;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return !AccessibilityBus::findNode(document
                                                            = pageDocument(bus.tree(u"Marovine"_s)),
                                                            u"password text"_s, u"密码"_s)
                                         .isEmpty();
                     },
                     30000),
             "the page's password field did not reach the accessibility bus");
    QVERIFY(!AccessibilityBus::findNode(document, u"heading"_s, u"QQ空间登录"_s).isEmpty());
    QVERIFY(!AccessibilityBus::findNode(document, u"link"_s, u"忘记密码"_s).isEmpty());
    // "push button" in the roles of Qt 6.4's bridge, "button" in those of later ones.
    QVERIFY(!AccessibilityBus::findNode(document, u"push button"_s, u"登录"_s).isEmpty()
            || !AccessibilityBus::findNode(document, u"button"_s, u"登录"_s).isEmpty());
    // A text field: "text" in the roles of Qt 6.4's bridge, "entry" in those of some later ones.
    QString fieldRole = u"text"_s;
    QJsonObject account = AccessibilityBus::findNode(document, fieldRole, u"帐号"_s);
    if (account.isEmpty())
        account = AccessibilityBus::findNode(document, fieldRole = u"entry"_s, u"帐号"_s);
    QVERIFY(AccessibilityBus::hasState(account, u"focusable"_s));
    QVERIFY(!AccessibilityBus::hasState(account, u"focused"_s));

    // A screen reader moves the focus itself: the field takes it.
    QVERIFY(program.focusMainWindow());
    const QJsonObject focused = bus.tree(u"Marovine"_s, fieldRole, u"帐号"_s);
    QVERIFY(focused.value(u"focused"_s).toBool());
    QTRY_VERIFY(AccessibilityBus::hasState(
            AccessibilityBus::findNode(pageDocument(bus.tree(u"Marovine"_s)), fieldRole, u"帐号"_s),
            u"focused"_s));

    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForExit(10000));
    QCOMPARE(program.exitCode(), 0);
}

void TestAccessibility::usageWindowReadsAsWritten()
{
    AccessibilityBus bus;
    QVERIFY(bus.setScreenReaderEnabled(true));
    MarovineProcess program;
    startOnBus(program, bus);

    // 关于软件 → 使用方法 from the keyboard: the first entry of the last menu.
    QVERIFY(program.focusMainWindow());
    QVERIFY2(program.openAboutMenuByKeyboard(), qPrintable(program.describe()));
    QVERIFY(program.pressKeys({ u"Return"_s }));
    const QString caption = u"Marovine | "_s + MarovineProcess::makerHomeUrl().toString();
    QJsonObject window;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return !(window = AccessibilityBus::findNode(
                                          bus.tree(u"Marovine"_s).value(u"tree"_s).toObject(),
                                          u"dialog"_s, caption))
                                         .isEmpty();
                     },
                     20000),
             "the usage window did not reach the accessibility bus");
    const QList<QJsonObject> labels = AccessibilityBus::nodesWithRole(window, u"label"_s);
    QCOMPARE(labels.size(), 1);
    const QStringList lines = labels.first().value(u"name"_s).toString().split(u'\n');
    QCOMPARE(lines, QString(usageText()).split(u"\r\n"_s));

    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForOnlyMainWindow());
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForExit(10000));
    QCOMPARE(program.exitCode(), 0);
}

void TestAccessibility::focusComesBackToThePage_data()
{
    QTest::addColumn<QString>("away");
    QTest::newRow("menu closed without a choice") << u"menu"_s;
    QTest::newRow("menu choice") << u"choice"_s;
    QTest::newRow("usage window") << u"usage"_s;
    QTest::newRow("notice box") << u"notice"_s;
}

void TestAccessibility::focusComesBackToThePage()
{
    QFETCH(QString, away);
    // Under a window manager, as on a desktop: it decides which window has the keyboard once a
    // dialog has gone.
    FramedDisplay framed;
    if (!framed.startForChildren())
        return;
    AccessibilityBus bus;
    QVERIFY(bus.setScreenReaderEnabled(true));
    MarovineProcess program;
    startOnBus(program, bus);
    waitForTheForm(bus);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(bus.followFocus(u"Marovine"_s));

    // Tab goes into the page, to its first field, and a screen reader hears of it.
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.pressKeys({ u"Tab"_s }));
    QVERIFY2(QTest::qWaitFor([&] { return isField(bus.lastFocus(), u"帐号"_s); }, 20000),
             described(bus.lastFocus()).constData());

    // Away from the page, by the keyboard alone, and back. Each key waits until the screen
    // reader has heard where it went, as a user listening would.
    const auto pressFor = [&](const QString &key, const QString &entry) {
        const qsizetype before = bus.focusEvents().size();
        if (!program.pressKeys({ key }))
            return false;
        return QTest::qWaitFor(
                [&] {
                    const QList<QJsonObject> since = bus.focusEvents().mid(before);
                    return std::any_of(since.cbegin(), since.cend(), [&](const QJsonObject &event) {
                        return event.value(u"event"_s).toString() == u"focus"_s
                                && event.value(u"role"_s).toString() == u"menu item"_s
                                && event.value(u"name"_s).toString() == entry;
                    });
                },
                10000);
    };
    const DecorationCatalogue &catalogue = DecorationCatalogue::instance();
    const QString firstTitle = catalogue.category(1)->caption().toString();
    QVERIFY2(pressFor(u"alt"_s, firstTitle), described(bus.lastFocus()).constData());
    if (away == u"menu" || away == u"choice") {
        QVERIFY2(pressFor(u"Down"_s, catalogue.item(1, 1)->caption().toString()),
                 described(bus.lastFocus()).constData());
        QVERIFY(program.pressKeys(away == u"menu" ? QStringList { u"Escape"_s, u"Escape"_s }
                                                  : QStringList { u"Return"_s }));
    } else {
        const bool notice = away == u"notice";
        QVERIFY2(pressFor(u"Left"_s, u"关于软件"_s), described(bus.lastFocus()).constData());
        QVERIFY2(pressFor(u"Down"_s, u"使用方法"_s), described(bus.lastFocus()).constData());
        if (notice)
            QVERIFY2(pressFor(u"Down"_s, u"报毒声明"_s), described(bus.lastFocus()).constData());
        QVERIFY(program.pressKeys({ u"Return"_s }));
        const QString title = notice ? u"^温馨提示:$"_s : u"^Marovine \\| "_s;
        QVERIFY2(!program.waitForOtherWindow(title).id.isEmpty(), qPrintable(program.describe()));
        if (notice) {
            // The box is read with its text, and its button has the keyboard.
            QJsonObject box;
            QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 box = AccessibilityBus::findNode(
                                         bus.tree(u"Marovine"_s).value(u"tree"_s).toObject(),
                                         u"alert"_s, antivirusNoticeTitle());
                                 return !box.isEmpty();
                             },
                             20000),
                     "the notice box did not reach the accessibility bus");
            QCOMPARE(box.value(u"description"_s).toString(), antivirusNoticeText());
            QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 return bus.lastFocus().value(u"role"_s).toString().endsWith(
                                         u"button"_s);
                             },
                             10000),
                     described(bus.lastFocus()).constData());
        }
        QVERIFY(program.pressKeys({ notice ? u"Return"_s : u"Escape"_s }));
        QVERIFY(program.waitForOnlyMainWindow());
    }

    // The field that had the keyboard has it again: named to the screen reader, and taking
    // what is typed.
    QVERIFY2(QTest::qWaitFor([&] { return isField(bus.lastFocus(), u"帐号"_s); }, 20000),
             described(bus.lastFocus()).constData());
    QVERIFY(program.pressKeys({ u"q"_s }));
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QJsonObject field = findWhere(
                                 pageDocument(bus.tree(u"Marovine"_s)),
                                 [](const QJsonObject &node) { return isField(node, u"帐号"_s); });
                         return field.value(u"text"_s).toString() == u"q"_s;
                     },
                     10000),
             "what was typed did not reach the field");
    const QJsonObject last = bus.lastFocus();
    QVERIFY2(isField(last, u"帐号"_s), described(last).constData());

    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForExit(10000));
    QCOMPARE(program.exitCode(), 0);
}

void TestAccessibility::signInPasswordStaysHidden()
{
    // The program's own sign-in dialog, before the first page: the page asks for it itself.
    FramedDisplay framed;
    if (!framed.startForChildren())
        return;
    AccessibilityBus bus;
    QVERIFY2(bus.isUp(), "no accessibility bus");
    QVERIFY(bus.setScreenReaderEnabled(true));
    MarovineProcess program;
    program.server().addPage(program.spaceHomeUrl().path(), loginPage);
    program.server().addPage(u"/loaded"_s, QByteArrayLiteral("yes"), QByteArrayLiteral("text/plain"));
    program.server().requireCredentials(program.spaceHomeUrl().path(),
                                        QByteArrayLiteral("user:Zqw9"));
    program.process().setProcessEnvironment(bus.environment());
    // The listener asks the field for its text after each event, as a screen reader does; asked
    // once the dialog has gone, Qt's bridge answers with a warning that the field is not there.
    program.allowOutput(QRegularExpression(
            uR"(qt\.accessibility\.atspi: Could not find accessible on path: "[^"\n]*"\n)"_s));
    QVERIFY(program.start());
    QVERIFY2(!program.waitForWindow(u"^需要登录$"_s).isEmpty(), qPrintable(program.describe()));
    QVERIFY(bus.followText(u"Marovine"_s));

    // The user name, then a password typed, erased, selected whole and typed over, as a user
    // corrects one: "Zq9x", two erased, "Zqw9" over the rest.
    QVERIFY(program.pressKeys({ u"u"_s, u"s"_s, u"e"_s, u"r"_s, u"Tab"_s }));
    QVERIFY(program.pressKeys({ u"Z"_s, u"q"_s, u"9"_s, u"x"_s, u"BackSpace"_s, u"BackSpace"_s,
                                u"ctrl+a"_s, u"Z"_s, u"q"_s, u"w"_s, u"9"_s }));
    const auto fromPassword = [&](bool password) {
        QList<QJsonObject> found;
        const QList<QJsonObject> events = bus.textEvents();
        for (const QJsonObject &event : events) {
            if (event.value(u"role"_s).toString().contains(u"password"_s) == password)
                found.append(event);
        }
        return found;
    };
    const auto inserts = [](const QList<QJsonObject> &events) {
        return std::count_if(events.cbegin(), events.cend(), [](const QJsonObject &event) {
            return event.value(u"event"_s).toString() == u"object:text-changed:insert"_s;
        });
    };
    const auto dump = [](const QList<QJsonObject> &events) {
        QByteArray out;
        for (const QJsonObject &event : events)
            out += QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
        return out.isEmpty() ? QByteArrayLiteral("no text events") : out;
    };
    // Eight characters typed into the password field: the last one's event closes the typing.
    QVERIFY2(QTest::qWaitFor([&] { return inserts(fromPassword(true)) >= 8; }, 20000),
             dump(fromPassword(true)).constData());
    const QList<QJsonObject> typed = fromPassword(true);
    bool deleted = false;
    for (const QJsonObject &event : typed) {
        const QByteArray described = QJsonDocument(event).toJson(QJsonDocument::Compact);
        const QString kind = event.value(u"event"_s).toString();
        for (const QString &told : { event.value(u"data"_s).toString(),
                                     event.value(u"text"_s).toString(),
                                     event.value(u"selected"_s).toString() }) {
            for (const QChar c : u"Zq9xw"_s)
                QVERIFY2(!told.contains(c), described.constData());
        }
        if (kind.startsWith(u"object:text-changed"_s)) {
            // A "•" for each character typed or erased.
            const QString data = event.value(u"data"_s).toString();
            QVERIFY2(!data.isEmpty() && data.count(QChar(0x2022)) == data.size(),
                     described.constData());
            deleted = deleted || kind == u"object:text-changed:delete"_s;
        }
    }
    QVERIFY2(deleted, dump(typed).constData());
    // The user name is heard as it is: the listener hears plain text where there is some.
    const QList<QJsonObject> user = fromPassword(false);
    QVERIFY2(std::any_of(user.cbegin(), user.cend(),
                         [](const QJsonObject &event) {
                             return event.value(u"text"_s).toString() == u"user"_s;
                         }),
             dump(user).constData());

    // What was typed is what the site gets: the page loads with it.
    QVERIFY(program.pressKeys({ u"Return"_s }));
    QVERIFY2(QTest::qWaitFor([&] { return program.server().requests().contains(u"/loaded"_s); },
                             30000),
             qPrintable(program.describe()));
    QVERIFY(!program.waitForMainWindow().isEmpty());
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForExit(10000));
}

void TestAccessibility::siteIsHeardAndSeen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("scale");
    QTest::newRow("normal text on 1024 pixels") << QSize(1024, 768) << QString();
    QTest::newRow("1.5 times the text on 1280 pixels") << QSize(1280, 1024) << u"1.5"_s;
}

void TestAccessibility::siteIsHeardAndSeen()
{
    QFETCH(QSize, screen);
    QFETCH(QString, scale);
    if (!FramedDisplay::available())
        QSKIP("needs Xvfb, xrandr and openbox (scripts/install-deps.sh installs them)");
    FramedDisplay framed;
    QVERIFY2(!framed.start(screen).isEmpty(), qPrintable(framed.error()));
    framed.useForChildren();
    AccessibilityBus bus;
    QVERIFY(bus.setScreenReaderEnabled(true));
    MarovineProcess program;
    QProcessEnvironment environment = bus.environment();
    if (!scale.isEmpty())
        environment.insert(u"QT_SCALE_FACTOR"_s, scale);
    program.process().setProcessEnvironment(environment);
    const QString failed = program.startWithMainWindow(loginPage, startTimeout);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // The window, named with the site whenever the screen reader names it, holds the corner:
    // a label with the site, beside the menu bar, whose children are only its titles.
    const QString site = program.spaceHomeUrl().adjusted(QUrl::RemovePath).toString();
    const QString name = u"Marovine | "_s + MarovineProcess::makerHomeUrl().toString()
            + u" – 网站 "_s + site;
    QJsonObject frame;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         frame = AccessibilityBus::findNode(
                                 bus.tree(u"Marovine"_s).value(u"tree"_s).toObject(), u"frame"_s,
                                 name);
                         return !frame.isEmpty();
                     },
                     30000),
             qPrintable(u"no frame named "_s + name));
    QJsonObject corner;
    QJsonObject bar;
    const QJsonArray children = frame.value(u"children"_s).toArray();
    for (const QJsonValue &child : children) {
        const QJsonObject node = child.toObject();
        if (node.value(u"role"_s).toString() == u"label"_s
            && node.value(u"name"_s).toString() == site)
            corner = node;
        if (node.value(u"role"_s).toString() == u"menu bar"_s)
            bar = node;
    }
    QVERIFY2(!corner.isEmpty(), described(frame).left(2000).constData());
    QCOMPARE(corner.value(u"description"_s).toString(), u"当前网页所在的网站"_s);
    QVERIFY(AccessibilityBus::hasState(corner, u"showing"_s));
    QVERIFY(!AccessibilityBus::hasState(corner, u"focusable"_s));

    // And drawn: inside the window, on the menu bar, clear of every title.
    const QRect box = extentsOf(corner);
    QVERIFY2(box.width() > 20 && box.height() > 5, described(corner).constData());
    QVERIFY2(extentsOf(frame).contains(box), described(frame).left(300).constData());
    const QRect barBox = extentsOf(bar);
    QVERIFY2(barBox.contains(box), described(bar).left(300).constData());
    const QJsonArray titles = bar.value(u"children"_s).toArray();
    QCOMPARE(titles.size(), 10);
    for (const QJsonValue &title : titles) {
        const QRect titleBox = extentsOf(title.toObject());
        QVERIFY(!titleBox.isEmpty());
        QVERIFY2(!titleBox.intersects(box),
                 described(title.toObject()).left(300).constData());
    }

    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForExit(10000));
    QCOMPARE(program.exitCode(), 0);
}

void TestAccessibility::windowFromTheKeyboard_data()
{
    // tabs: Tab presses from the window to the element; key: what the user presses there.
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("takesTheKeyboard");
    QTest::newRow("Enter on a link") << 1 << u"新窗口链接"_s << u"Return"_s << true;
    QTest::newRow("Space on a button") << 2 << u"新窗口按钮"_s << u"space"_s << true;
    QTest::newRow("a letter typed into a field") << 3 << u"输入"_s << u"q"_s << false;
}

void TestAccessibility::windowFromTheKeyboard()
{
    QFETCH(int, tabs);
    QFETCH(QString, element);
    QFETCH(QString, key);
    QFETCH(bool, takesTheKeyboard);
    // Under a window manager, which gives the keyboard to the window it makes active.
    FramedDisplay framed;
    if (!framed.startForChildren())
        return;
    AccessibilityBus bus;
    QVERIFY(bus.setScreenReaderEnabled(true));
    MarovineProcess program;
    program.server().addPage(u"/opened.html"_s, openedPage);
    QVERIFY2(bus.isUp(), "no accessibility bus");
    program.process().setProcessEnvironment(bus.environment());
    const QString failed = program.startWithMainWindow(keysPage, startTimeout);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString mainWindow = program.waitForMainWindow();
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return !findWhere(bus.tree(u"Marovine"_s).value(u"tree"_s).toObject(),
                                           [](const QJsonObject &node) {
                                               return node.value(u"name"_s).toString()
                                                       == u"新窗口链接"_s;
                                           })
                                         .isEmpty();
                     },
                     30000),
             "the page's link did not reach the accessibility bus");
    QVERIFY(bus.followFocus(u"Marovine"_s));

    // To the element by Tab, as a user of the keyboard goes, each step heard.
    QVERIFY(program.focusMainWindow());
    for (int tab = 0; tab < tabs; ++tab)
        QVERIFY(program.pressKeys({ u"Tab"_s }));
    QVERIFY2(QTest::qWaitFor(
                     [&] { return bus.lastFocus().value(u"name"_s).toString() == element; },
                     20000),
             described(bus.lastFocus()).constData());
    const qsizetype before = bus.focusEvents().size();
    QVERIFY(program.pressKeys({ key }));
    const QString caption = u"127.0.0.1 – opened"_s;
    const ProgramWindow opened = program.waitForOtherWindow(u"^127\\.0\\.0\\.1 – opened$"_s);
    QVERIFY2(!opened.id.isEmpty(), qPrintable(program.describe()));
    const auto active = [] {
        return FramedDisplay::output(u"xdotool"_s, { u"getactivewindow"_s }).trimmed();
    };

    if (!takesTheKeyboard) {
        // Typing goes on where it was going, and the window waits behind.
        QVERIFY(program.pressKeys({ u"z"_s }));
        QTRY_VERIFY_WITH_TIMEOUT(program.server().requests().contains(u"/typed?qz"_s), 20000);
        QCOMPARE(active(), mainWindow);
        QVERIFY(!program.server().requests().contains(u"/typed-there?z"_s));
    } else {
        // The window takes the keyboard, is announced as the active window with its caption,
        // and keeps the keyboard: nothing pulls it back to the main window.
        QTRY_COMPARE_WITH_TIMEOUT(active(), opened.id, 20000);
        QVERIFY2(QTest::qWaitFor(
                         [&] {
                             const QList<QJsonObject> since = bus.focusEvents().mid(before);
                             return std::any_of(since.cbegin(), since.cend(),
                                                [&](const QJsonObject &event) {
                                                    // Named by its site at least: its
                                                    // title may come after.
                                                    return event.value(u"event"_s).toString()
                                                            == u"window"_s
                                                            && caption.startsWith(
                                                                    event.value(u"name"_s)
                                                                            .toString())
                                                            && event.value(u"name"_s)
                                                                       .toString()
                                                                       .startsWith(
                                                                               u"127.0.0.1"_s);
                                                });
                         },
                         20000),
                 [&] {
                     QByteArray all;
                     for (const QJsonObject &event : bus.focusEvents().mid(before))
                         all += described(event) + '\n';
                     return all;
                 }()
                         .constData());
        QTest::qWait(3000);
        QCOMPARE(active(), opened.id);
        QVERIFY(program.pressKeys({ u"w"_s }));
        QTRY_VERIFY_WITH_TIMEOUT(program.server().requests().contains(u"/typed-there?w"_s),
                                 20000);

        // Its address line is named and reached from the page by Tab.
        QVERIFY(program.pressKeys({ u"Tab"_s }));
        QVERIFY2(QTest::qWaitFor(
                         [&] {
                             const QJsonObject last = bus.lastFocus();
                             return last.value(u"name"_s).toString() == u"地址"_s
                                     && AccessibilityBus::hasState(last, u"focused"_s);
                         },
                         20000),
                 described(bus.lastFocus()).constData());

        // Alt+F4 closes that window alone.
        QVERIFY(program.pressKeys({ u"alt+F4"_s }));
        QVERIFY2(program.waitForOnlyMainWindow(), qPrintable(program.describe()));
        QTest::qWait(500);
        QCOMPARE(program.process().state(), QProcess::Running);
        QVERIFY(program.openedUrls().isEmpty());
    }

    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForExit(10000));
    QCOMPARE(program.exitCode(), 0);
}

void TestAccessibility::focusComesBackAfterPageDialogs_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("answer");
    // What a screen reader speaks with the dialog's caption as it opens (none: not looked at).
    QTest::addColumn<QString>("description");
    struct Row
    {
        const char *name;
        QString element;
        QString accessibleName;
        QString open;
        QString caption;
        QString answer;
        QString description;
    };
    const QList<Row> rows {
        { "page alert", u"alert"_s, u"提醒"_s, u"Return"_s, u"上的网页显示$"_s, u"Return"_s,
          u"提醒内容"_s },
        { "sign-in", u"signin"_s, u"验证"_s, u"Return"_s, u"^需要登录$"_s, u"Escape"_s,
          u"网站 127.0.0.1 要求输入用户名和密码。\n以下是该网站自己写的话，并非 Marovine 所说："
          "space"_s },
        { "download question", u"download"_s, u"下载"_s, u"Return"_s, u"^保存文件$"_s,
          u"Escape"_s, {} },
        { "file chooser", u"file"_s, u"附件"_s, u"space"_s, u"^选择要上传的文件$"_s,
          u"Escape"_s, {} },
        { "colour chooser", u"colour"_s, u"颜色"_s, u"space"_s, u"(?i)colou?r|颜色"_s,
          u"Escape"_s, {} },
    };
    for (const QString &window : { u"main"_s, u"page"_s }) {
        for (const Row &row : rows)
            QTest::addRow("%s, in the %s window", row.name, qPrintable(window))
                    << window << row.element << row.accessibleName << row.open << row.caption
                    << row.answer << row.description;
    }
}

void TestAccessibility::focusComesBackAfterPageDialogs()
{
    QFETCH(QString, window);
    QFETCH(QString, element);
    QFETCH(QString, name);
    QFETCH(QString, open);
    QFETCH(QString, caption);
    QFETCH(QString, answer);
    QFETCH(QString, description);
    FramedDisplay framed;
    if (!framed.startForChildren())
        return;
    AccessibilityBus bus;
    QVERIFY(bus.setScreenReaderEnabled(true));
    QVERIFY2(bus.isUp(), "no accessibility bus");
    MarovineProcess program;
    program.server().addPage(u"/file.txt"_s, QByteArrayLiteral("content"),
                             QByteArrayLiteral("application/octet-stream"),
                             QByteArrayLiteral("Content-Disposition: attachment; "
                                               "filename=\"file.txt\"\r\n"));
    program.server().addPage(u"/private.txt"_s, QByteArrayLiteral("inside"),
                             QByteArrayLiteral("text/plain"));
    program.server().requireCredentials(u"/private.txt"_s, QByteArrayLiteral("user:secret"));
    program.process().setProcessEnvironment(bus.environment());
    const QString failed = program.startWithMainWindow(dialogsPage, startTimeout);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(bus.followFocus(u"Marovine"_s));
    QVERIFY(program.focusMainWindow());

    QString pageWindow;
    if (window == u"page"_s) {
        // A click anywhere in the page opens the page again in a window of its own, which takes
        // the keyboard.
        const QList<ProgramWindow> windows = program.windowDetails();
        QVERIFY(!windows.isEmpty());
        const QPoint middle = windows.constFirst().geometry.center();
        QVERIFY(program.xdotool({ u"mousemove"_s, QString::number(middle.x()),
                                  QString::number(middle.y()), u"click"_s, u"1"_s }));
        pageWindow = program.waitForOtherWindow(u"^127\\.0\\.0\\.1"_s).id;
        QVERIFY2(!pageWindow.isEmpty(), qPrintable(program.describe()));
        QVERIFY(program.xdotool({ u"windowactivate"_s, u"--sync"_s, pageWindow }));
    }

    // Tab to the element, as a user listening goes: each key once the last has been heard.
    bool reached = false;
    for (int tab = 0; tab < 12 && !reached; ++tab) {
        const qsizetype before = bus.focusEvents().size();
        QVERIFY(program.pressKeys({ u"Tab"_s }));
        if (!QTest::qWaitFor([&] { return bus.focusEvents().size() > before; }, 5000))
            break;
        // A Tab into a page's window from its address line is heard as more than one event;
        // what counts is the last that has the focus, once they have come.
        QTest::qWait(300);
        const QList<QJsonObject> events = bus.focusEvents();
        const auto last = std::find_if(events.crbegin(), events.crend(), [](const QJsonObject &e) {
            return AccessibilityBus::hasState(e, u"focused"_s);
        });
        reached = last != events.crend() && isNamed(*last, name);
    }
    QVERIFY2(reached, described(bus.lastFocus()).constData());

    QVERIFY(program.pressKeys({ open }));
    const ProgramWindow dialog = program.waitForOtherWindow(caption);
    QVERIFY2(!dialog.id.isEmpty(), qPrintable(program.describe()));
    if (!description.isEmpty()) {
        // Its message is what is spoken as it opens, with its caption.
        QJsonObject node;
        QVERIFY2(QTest::qWaitFor(
                         [&] {
                             node = AccessibilityBus::findNode(
                                     bus.tree(u"Marovine"_s).value(u"tree"_s).toObject(),
                                     u"dialog"_s, dialog.name);
                             return !node.isEmpty();
                         },
                         10000),
                 "the dialog did not reach the accessibility bus");
        QCOMPARE(node.value(u"description"_s).toString(), description);
    }
    // The dialog has the keyboard, and a screen reader is told.
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QJsonObject last = bus.lastFocus();
                         return !last.isEmpty() && !isNamed(last, name);
                     },
                     10000),
             described(bus.lastFocus()).constData());
    const qsizetype before = bus.focusEvents().size();
    QVERIFY(program.pressKeys({ answer }));

    // The element that had the keyboard has it again, named to the screen reader after the
    // dialog has gone, and takes the next key.
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QList<QJsonObject> since = bus.focusEvents().mid(before);
                         return !since.isEmpty()
                                 && since.constLast().value(u"event"_s).toString() == u"focus"_s
                                 && AccessibilityBus::hasState(since.constLast(), u"focused"_s)
                                 && isNamed(since.constLast(), name);
                     },
                     20000),
             described(bus.lastFocus()).constData());
    QVERIFY(program.pressKeys({ u"k"_s }));
    const QString title = u"key:"_s + element;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return !AccessibilityBus::findNode(
                                         bus.tree(u"Marovine"_s).value(u"tree"_s).toObject(),
                                         u"document web"_s, title)
                                         .isEmpty();
                     },
                     10000),
             "the next key did not reach the element");

    if (!pageWindow.isEmpty())
        QVERIFY(FramedDisplay::closeWindow(pageWindow));
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForExit(10000));
    QCOMPARE(program.exitCode(), 0);
}

MAROVINE_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
