// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "accessibilitybus.h"
#include "localserver.h"
#include "marovineprocess.h"
#include "testmain.h"

#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int startTimeout = 60000;

// The real program as a reader of that language's desktop would start it.
QProcessEnvironment desktopIn(const QString &lang, const AccessibilityBus &bus)
{
    QProcessEnvironment env = bus.environment();
    env.remove(u"LC_ALL"_s);
    env.remove(u"LC_MESSAGES"_s);
    env.remove(u"LANGUAGE"_s);
    env.insert(u"LANG"_s, lang);
    return env;
}

// Qt 6.8 (6.4 does not) tells a C locale's user, once, that it reads text as UTF-8 all the same.
void allowCLocaleNotice(MarovineProcess &program, const QString &lang)
{
    if (lang == u"C"_s)
        program.allowOutput(QRegularExpression(
                u"Detected locale \"C\" with character encoding \"[^\"\\n]*\", which is not "
                u"UTF-8\\.\\nQt depends on a UTF-8 locale, and has switched to \"C\\.UTF-8\" "
                u"instead\\.\\nIf this causes problems, reconfigure your locale\\. See the "
                u"locale\\(1\\) manual\\nfor more information\\.\\n"_s));
}

// The desktops both boxes are read on, with the button Qt's words give them.
void addDesktopLanguages()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("button");
    QTest::newRow("Chinese desktop") << u"zh_CN.UTF-8"_s << u"确定"_s;
    QTest::newRow("C locale") << u"C"_s << u"OK"_s;
}

// Names of the nodes of these roles under node, in tree order.
// "push button" in the roles of Qt 6.4's bridge, "button" in those of later ones.
const QStringList buttonRoles { u"push button"_s, u"button"_s };

QStringList namesOf(const QJsonObject &node, const QStringList &roles)
{
    QStringList names;
    for (const QString &role : roles) {
        const QList<QJsonObject> nodes = AccessibilityBus::nodesWithRole(node, role);
        for (const QJsonObject &found : nodes)
            names.append(found.value(u"name"_s).toString());
    }
    return names;
}

// The program's top-level window of that role and caption, as the screen reader sees it.
QJsonObject window(const QJsonObject &tree, const QString &role, const QString &caption)
{
    return AccessibilityBus::findNode(tree.value(u"tree"_s).toObject(), role, caption);
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void errorBox_data();
    void errorBox();
    void noticeBox_data();
    void noticeBox();
};

void TestTranslations::errorBox_data()
{
    addDesktopLanguages();
}

void TestTranslations::errorBox()
{
    QFETCH(QString, lang);
    QFETCH(QString, button);

    // A copy of the program whose engine finds no helper process: the main window cannot be
    // loaded and the error box is all there is.
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"marovine-localtest"_s);
    QVERIFY(QFile::copy(MarovineProcess::binary(), copy));
    QFile qtConf(dir.filePath(u"qt.conf"_s));
    QVERIFY(qtConf.open(QIODevice::WriteOnly));
    const auto path
            = [](QLibraryInfo::LibraryPath which) { return QLibraryInfo::path(which).toUtf8(); };
    qtConf.write("[Paths]\nPrefix=" + path(QLibraryInfo::PrefixPath)
                 + "\nLibraries=" + path(QLibraryInfo::LibrariesPath) + "\nPlugins="
                 + path(QLibraryInfo::PluginsPath) + "\nData=" + path(QLibraryInfo::DataPath)
                 + "\nTranslations=" + path(QLibraryInfo::TranslationsPath)
                 + "\nLibraryExecutables=" + dir.path().toUtf8() + "/empty\n");
    qtConf.close();

    AccessibilityBus bus;
    QVERIFY(bus.setScreenReaderEnabled(true));
    MarovineProcess program;
    program.process().setProgram(copy);
    program.process().setProcessEnvironment(desktopIn(lang, bus));
    allowCLocaleNotice(program, lang);
    QVERIFY(program.start());
    const QString box = program.waitForWindow(u"^Marovine$"_s, startTimeout);
    QVERIFY2(!box.isEmpty(), "no error box");

    QJsonObject shown;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return !namesOf(shown = window(bus.tree(u"Marovine"_s), u"alert"_s,
                                                        u"Marovine"_s),
                                         buttonRoles)
                                         .isEmpty();
                     },
                     20000),
             "the error box did not reach the accessibility bus with its button");
    QCOMPARE(namesOf(shown, buttonRoles), QStringList { button });
    QStringList labels = namesOf(shown, { u"label"_s });
    labels.removeAll(QString());
    QCOMPARE(labels, QStringList { u"无法加载主窗口：无法创建浏览器。"_s });

    QVERIFY(program.xdotool({ u"windowfocus"_s, u"--sync"_s, box }));
    QVERIFY(program.xdotool({ u"key"_s, u"Return"_s }));
    QVERIFY(program.waitForExit(10000));
    QCOMPARE(program.exitCode(), 255);
}

void TestTranslations::noticeBox_data()
{
    addDesktopLanguages();
}

void TestTranslations::noticeBox()
{
    QFETCH(QString, lang);
    QFETCH(QString, button);

    AccessibilityBus bus;
    QVERIFY(bus.setScreenReaderEnabled(true));
    MarovineProcess program;
    program.process().setProcessEnvironment(desktopIn(lang, bus));
    allowCLocaleNotice(program, lang);
    QVERIFY(program.start());
    QVERIFY2(!program.waitForMainWindow(startTimeout).isEmpty(), qPrintable(program.describe()));

    // 关于软件 → 报毒声明 from the keyboard: the second entry of the last menu.
    QVERIFY(program.focusMainWindow());
    QVERIFY2(program.openAboutMenuByKeyboard(), qPrintable(program.describe()));
    QVERIFY(program.pressKeys({ u"Down"_s, u"Return"_s }));
    QJsonObject notice;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return !namesOf(notice = window(bus.tree(u"Marovine"_s), u"alert"_s,
                                                         u"温馨提示:"_s),
                                         buttonRoles)
                                         .isEmpty();
                     },
                     20000),
             "the notice did not reach the accessibility bus with its button");
    QCOMPARE(namesOf(notice, buttonRoles), QStringList { button });

    QVERIFY(program.xdotool({ u"key"_s, u"Return"_s }));
    QTRY_VERIFY(window(bus.tree(u"Marovine"_s), u"alert"_s, u"温馨提示:"_s).isEmpty());
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ u"key"_s, u"Escape"_s }));
    QVERIFY(program.waitForExit(10000));
    QCOMPARE(program.exitCode(), 0);
}

MAROVINE_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
