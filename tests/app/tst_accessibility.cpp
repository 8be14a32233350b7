// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "accessibilitybus.h"
#include "help/usagewindow.h"
#include "localserver.h"
#include "marovineprocess.h"
#include "testmain.h"

#include <QJsonArray>
#include <QTest>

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

QJsonObject pageDocument(const QJsonObject &tree)
{
    return AccessibilityBus::findNode(tree.value(u"tree"_s).toObject(), u"document web"_s,
                                      u"space"_s);
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void pageReachesAScreenReader();
    void usageWindowReadsAsWritten();

private:
    void startOnBus(MarovineProcess &program, AccessibilityBus &bus);
};

void TestAccessibility::startOnBus(MarovineProcess &program, AccessibilityBus &bus)
{
    QVERIFY2(bus.isUp(), "no accessibility bus");
    program.process().setProcessEnvironment(bus.environment());
    const QString failed = program.startWithMainWindow(loginPage, startTimeout);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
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

MAROVINE_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
