// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browser/policies/handlername.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

class TestHandlerName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }
    void desktopEntryName_data();
    void desktopEntryName();
    void lookupKeepsNobodyWaiting_data();
    void lookupKeepsNobodyWaiting();
};

void TestHandlerName::desktopEntryName_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("name");
    const QStringList chinese { u"zh-CN"_s, u"zh-Hans-CN"_s, u"zh"_s };

    QTest::newRow("a comma is part of the name")
            << QByteArray("[Desktop Entry]\nType=Application\nName=Thunderbird Mail, News\n")
            << QStringList { u"en-US"_s } << u"Thunderbird Mail, News"_s;
    QTest::newRow("the desktop's language") << QByteArray(
            "[Desktop Entry]\nName=Thunderbird\nName[zh_CN]=雷鸟邮件\nName[de]=Post\n")
                                            << chinese << u"雷鸟邮件"_s;
    QTest::newRow("the language without its country")
            << QByteArray("[Desktop Entry]\nName=Mail\nName[zh]=邮件\n")
            << QStringList { u"zh-TW"_s } << u"邮件"_s;
    QTest::newRow("the country before the language alone")
            << QByteArray("[Desktop Entry]\nName[zh]=邮件\nName[zh_TW]=郵件\nName=Mail\n")
            << QStringList { u"zh-TW"_s } << u"郵件"_s;
    QTest::newRow("a language it does not have")
            << QByteArray("[Desktop Entry]\nName=Mail\nName[fr]=Courrier\n") << chinese
            << u"Mail"_s;
    QTest::newRow("escapes and blanks round the equals sign")
            << QByteArray("# a comment\n\n[Desktop Entry]\nName = Mail\\sReader\\\\2\n") << chinese
            << u"Mail Reader\\2"_s;
    QTest::newRow("an action's name is not the program's")
            << QByteArray("[Desktop Entry]\nExec=mail\n[Desktop Action compose]\nName=Compose\n")
            << chinese << QString();
    QTest::newRow("a file that is no desktop entry")
            << QByteArray("[Other]\nName=Other\n") << chinese << QString();
}

void TestHandlerName::desktopEntryName()
{
    QFETCH(QByteArray, entry);
    QFETCH(QStringList, languages);
    QFETCH(QString, name);
    QCOMPARE(::desktopEntryName(entry, languages), name);
}

void TestHandlerName::lookupKeepsNobodyWaiting_data()
{
    // What the desktop's xdg-mime does: its script, after which the name is known.
    QTest::addColumn<QByteArray>("xdgMime");
    QTest::addColumn<QString>("name");
    QTest::newRow("a mail program")
            << QByteArray("sleep 0.3; echo mail.desktop") << u"Thunderbird Mail, News"_s;
    QTest::newRow("no handler set") << QByteArray("exit 4") << QString();
    QTest::newRow("a desktop entry that is not there")
            << QByteArray("echo gone.desktop") << QString();
    QTest::newRow("a desktop that does not answer in time")
            << QByteArray("exec sleep 30") << QString();
}

void TestHandlerName::lookupKeepsNobodyWaiting()
{
    QFETCH(QByteArray, xdgMime);
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"bin"_s));
    QVERIFY(QDir(dir.path()).mkpath(u"share/applications"_s));
    QFile script(dir.filePath(u"bin/xdg-mime"_s));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n[ \"$3\" = x-scheme-handler/mailto ] || exit 9\n" + xdgMime + '\n');
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile entry(dir.filePath(u"share/applications/mail.desktop"_s));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Thunderbird Mail, News\nExec=mail %u\n");
    entry.close();
    const QByteArray path = qgetenv("PATH");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("PATH", QByteArray(QFile::encodeName(dir.filePath(u"bin"_s)) + ':' + path));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(u"share"_s)));
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        qputenv("XDG_DATA_HOME", dataHome);
    });

    QObject context;
    auto answer = std::make_shared<std::optional<QString>>();
    QElapsedTimer clock;
    clock.start();
    findHandlerName(u"mailto"_s, &context, [answer](const QString &found) { *answer = found; });
    // Back at once: the window goes on while the desktop is asked.
    QVERIFY(clock.elapsed() < 250);
    QVERIFY(!answer->has_value());
    QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), 5000);
    QCOMPARE(answer->value(), name);
    QVERIFY(clock.elapsed() < 4000);

    // A page that has gone gets no answer.
    auto gone = std::make_unique<QObject>();
    auto late = std::make_shared<bool>(false);
    findHandlerName(u"mailto"_s, gone.get(), [late](const QString &) { *late = true; });
    gone.reset();
    // Once the query has ended and is deleted, it has said all it ever will.
    QTRY_VERIFY_WITH_TIMEOUT(
            QCoreApplication::instance()
                    ->findChildren<QProcess *>(Qt::FindDirectChildrenOnly)
                    .isEmpty(),
            5000);
    QVERIFY(!*late);
}

MAROVINE_TEST_MAIN(TestHandlerName)
#include "tst_handlername.moc"
