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
        reached = isNamed(bus.lastFocus(), name);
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
