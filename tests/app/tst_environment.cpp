// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/environment.h"
#include "testmain.h"

#include <QDesktopServices>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <optional>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Stands in for the desktop's program for a scheme: what the environment held as it was started.
class Handler : public QObject
{
    Q_OBJECT

public:
    explicit Handler(QByteArray variable) : m_variable(std::move(variable)) { }

    QList<QUrl> opened;
    QList<std::optional<QByteArray>> seen;

public Q_SLOTS:
    void open(const QUrl &url)
    {
        opened.append(url);
        seen.append(valueOf(m_variable));
    }

public:
    static std::optional<QByteArray> valueOf(const QByteArray &name)
    {
        if (!qEnvironmentVariableIsSet(name.constData()))
            return std::nullopt;
        return qgetenv(name.constData());
    }

private:
    QByteArray m_variable;
};

} // namespace

class TestEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }
    void programsForTheUserGetTheUsersValue_data();
    void programsForTheUserGetTheUsersValue();
    void startedProgramsGetOnlyTheStandardChannels();
};

void TestEnvironment::programsForTheUserGetTheUsersValue_data()
{
    // The user's value (none: not set), and what the program does to the variable, in order.
    QTest::addColumn<std::optional<QByteArray>>("user");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<std::optional<QByteArray>>("program");
    const std::optional<QByteArray> none;
    QTest::newRow("set by the program, not by the user")
            << none << QStringList { u"set one"_s } << std::optional<QByteArray>("one");
    QTest::newRow("set by both") << std::optional<QByteArray>("mine")
                                 << QStringList { u"set one"_s }
                                 << std::optional<QByteArray>("one");
    QTest::newRow("cleared by the program")
            << std::optional<QByteArray>("mine") << QStringList { u"unset"_s } << none;
    QTest::newRow("changed twice: the first change kept the user's value")
            << std::optional<QByteArray>("mine") << QStringList { u"set one"_s, u"set two"_s }
            << std::optional<QByteArray>("two");
}

void TestEnvironment::programsForTheUserGetTheUsersValue()
{
    QFETCH(std::optional<QByteArray>, user);
    QFETCH(QStringList, changes);
    QFETCH(std::optional<QByteArray>, program);
    // A variable of its own per row: the program's record of the user's value is for its run.
    static int row = 0;
    const QByteArray name = "MAROVINE_TEST_VARIABLE_" + QByteArray::number(++row);
    if (user)
        qputenv(name.constData(), *user);
    else
        qunsetenv(name.constData());
    for (const QString &change : std::as_const(changes)) {
        if (change == u"unset"_s)
            unsetForTheProgram(name.constData());
        else
            setForTheProgram(name.constData(), change.section(u' ', 1).toUtf8());
    }
    Handler handler(name);
    QDesktopServices::setUrlHandler(u"mailto"_s, &handler, "open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(u"mailto"_s); });

    openForTheUser(QUrl(u"mailto:someone@example.org"_s));
    QCOMPARE(handler.opened, QList<QUrl> { QUrl(u"mailto:someone@example.org"_s) });
    QCOMPARE(handler.seen.first(), user);
    // And the program and its engine have theirs back.
    QCOMPARE(Handler::valueOf(name), program);
    qunsetenv(name.constData());
}

void TestEnvironment::startedProgramsGetOnlyTheStandardChannels()
{
#ifndef Q_OS_LINUX
    QSKIP("Windows hands a started program no handles it was not given");
#else
    // Open across exec, as the engine leaves some of its own.
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    const auto close = qScopeGuard([&] {
        ::close(ends[0]);
        ::close(ends[1]);
    });
    QCOMPARE(::fcntl(ends[0], F_GETFD) & FD_CLOEXEC, 0);
    // Already closed on exec, as Qt's own are: it stays so.
    QCOMPARE(::fcntl(ends[1], F_SETFD, FD_CLOEXEC), 0);

    QProcess child;
    child.setProgram(u"/bin/sh"_s);
    child.setArguments({ u"-c"_s, u"test -e /proc/self/fd/%1 && echo open || echo closed"_s.arg(
                                         ends[0]) });
    startingAProgram([&] { child.start(); });
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("closed"));
    // The program's own files are as they were.
    QCOMPARE(::fcntl(ends[0], F_GETFD) & FD_CLOEXEC, 0);
    QCOMPARE(::fcntl(ends[1], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    // Without it the file would have been there: the check can tell.
    QProcess unguarded;
    unguarded.start(child.program(), child.arguments());
    QVERIFY(unguarded.waitForFinished(10000));
    QCOMPARE(unguarded.readAllStandardOutput().trimmed(), QByteArray("open"));
#endif
}

MAROVINE_TEST_MAIN(TestEnvironment)
#include "tst_environment.moc"
