// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "handlername.h"

#include "common/environment.h"
#include "browser/windows/windowsassociation.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

// The escapes of a desktop entry's string values.
QString unescaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        default:
            out += next;
            break; // \\, and \; or \, of a list
        }
    }
    return out;
}

// A language as the entry's keys write it, and what it falls back to: "zh-Hans-CN" gives
// zh_CN, then zh.
QStringList localeKeys(const QString &language)
{
    QString tag = language;
    tag.replace(u'-', u'_');
    QString modifier;
    if (const qsizetype at = tag.indexOf(u'@'); at >= 0) {
        modifier = tag.mid(at);
        tag.truncate(at);
    }
    if (const qsizetype dot = tag.indexOf(u'.'); dot >= 0)
        tag.truncate(dot);
    QStringList parts = tag.split(u'_', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QString lang = parts.first();
    // A script between language and country ("Hans") is not written in desktop entries.
    QString country;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts.at(i).size() == 2 || parts.at(i).size() == 3)
            country = parts.at(i);
    }
    QStringList keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << lang + u'_' + country + modifier;
    if (!country.isEmpty())
        keys << lang + u'_' + country;
    if (!modifier.isEmpty())
        keys << lang + modifier;
    keys << lang;
    return keys;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
QString nameFromDesktopFile(const QString &desktopFile)
{
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFile);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // A desktop entry is small; anything larger is not one.
    return desktopEntryName(file.read(1 << 20), QLocale::system().uiLanguages());
}

// The freedesktop.org desktop (X11 and Wayland): xdg-mime names the handler's desktop entry.
void findOnFreedesktop(const QString &scheme, QObject *context,
                       std::function<void(const QString &)> done)
{
    // The query lives until xdg-mime has ended, even when the page that asked goes first: a
    // QProcess deleted while its program runs leaves it behind.
    auto *query = new QProcess(QCoreApplication::instance());
    auto *timeout = new QTimer(query);
    const QPointer<QObject> asker(context);
    const auto answer = std::make_shared<std::function<void(const QString &)>>(std::move(done));
    const auto finish = [asker, answer](const QString &name) {
        const auto call = std::exchange(*answer, nullptr);
        if (call && asker)
            call(name);
    };
    QObject::connect(query, &QProcess::finished, query, [query, finish](int code) {
        const QString desktopFile = code == 0
                ? QString::fromLocal8Bit(query->readAllStandardOutput()).trimmed()
                : QString();
        finish(desktopFile.isEmpty() ? QString() : nameFromDesktopFile(desktopFile));
        query->deleteLater();
    });
    QObject::connect(query, &QProcess::errorOccurred, query,
                     [query, finish](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         finish(QString());
                         query->deleteLater();
                     });
    const auto giveUp = [query, finish] {
        finish(QString());
        if (query->state() != QProcess::NotRunning)
            query->kill();
    };
    // A desktop that takes longer than this has no answer the user would wait for.
    timeout->setSingleShot(true);
    QObject::connect(timeout, &QTimer::timeout, query, giveUp);
    QObject::connect(context, &QObject::destroyed, query, giveUp);
    timeout->start(2000);
    query->setStandardInputFile(QProcess::nullDevice());
    query->setChildProcessModifier(leaveOnlyStandardChannelsOnExec);
    startingAProgram([query, &scheme] {
        query->start(QStringLiteral("xdg-mime"),
                     { QStringLiteral("query"), QStringLiteral("default"),
                       QStringLiteral("x-scheme-handler/") + scheme });
    });
}
#endif

} // namespace

QString desktopEntryName(const QByteArray &entry, const QStringList &languages)
{
    QHash<QString, QString> names;
    bool inMainGroup = false;
    const QList<QByteArray> lines = entry.split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Only the first group is the entry; actions and others follow it.
            if (inMainGroup)
                break;
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (key != u"Name" && !(key.startsWith(u"Name[") && key.endsWith(u']')))
            continue;
        const QString locale = key == u"Name" ? QString() : key.mid(5, key.size() - 6);
        if (!names.contains(locale))
            names.insert(locale, unescaped(line.mid(equals + 1).trimmed()));
    }
    for (const QString &language : languages) {
        const QStringList keys = localeKeys(language);
        for (const QString &key : keys) {
            if (const auto found = names.constFind(key);
                found != names.constEnd() && !found->isEmpty())
                return *found;
        }
    }
    return names.value(QString());
}

void findHandlerName(const QString &scheme, QObject *context,
                     std::function<void(const QString &name)> done)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    findOnFreedesktop(scheme, context, std::move(done));
#elif defined(Q_OS_WIN)
    // The shell answers from the registry at once; the answer still comes after the call, as on
    // every desktop.
    QMetaObject::invokeMethod(
            context,
            [done = std::move(done), name = windowsSchemeHandlerName(scheme)] { done(name); },
            Qt::QueuedConnection);
#else
    // Elsewhere the desktop does not say here; the question names the scheme instead.
    Q_UNUSED(scheme);
    QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done(QString()); }, Qt::QueuedConnection);
#endif
}
