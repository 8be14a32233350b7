// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "accessibilitybus.h"

#include "testconfig.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool runQuietly(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                QByteArray *out = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

AccessibilityBus::AccessibilityBus()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The accessibility bus puts its socket in the runtime folder: one of its own per test, so
    // that tests running at once do not meet there.
    env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
    env.remove(u"AT_SPI_BUS_ADDRESS"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    m_sessionBus.setProcessEnvironment(env);
    m_sessionBus.setStandardErrorFile(QProcess::nullDevice());
    m_sessionBus.start(u"dbus-daemon"_s, { u"--session"_s, u"--nofork"_s, u"--print-address=1"_s });
    const QDeadlineTimer deadline(10000);
    while (!m_address.contains(u'\n') && !deadline.hasExpired()
           && m_sessionBus.waitForReadyRead(int(deadline.remainingTime())))
        m_address += QString::fromLatin1(m_sessionBus.readAllStandardOutput());
    m_address = m_address.trimmed();
    if (m_address.isEmpty())
        return;

    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
    m_launcher.setProcessEnvironment(env);
    m_launcher.setStandardErrorFile(QProcess::nullDevice());
    m_launcher.start(QStringLiteral(MAROVINE_ATSPI_BUS_LAUNCHER), { u"--launch-immediately"_s });
    if (!m_launcher.waitForStarted(10000))
        return;
    // Up once the launcher answers on the session bus with the accessibility bus's address.
    m_up = QTest::qWaitFor(
            [&] {
                QByteArray reply;
                return runQuietly(u"dbus-send"_s,
                                  { u"--session"_s, u"--print-reply"_s, u"--dest=org.a11y.Bus"_s,
                                    u"/org/a11y/bus"_s, u"org.a11y.Bus.GetAddress"_s },
                                  env, &reply)
                        && reply.contains("unix:");
            },
            10000);
}

AccessibilityBus::~AccessibilityBus()
{
    for (QProcess *process : { &m_focusListener.process, &m_textListener.process, &m_launcher,
                               &m_sessionBus }) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
}

bool AccessibilityBus::setScreenReaderEnabled(bool enabled)
{
    // A screen reader sets both; the bus launcher may start with IsEnabled already set, as if an
    // assistive technology had run before.
    for (const QString &property : { u"ScreenReaderEnabled"_s, u"IsEnabled"_s }) {
        if (!m_up
            || !runQuietly(u"dbus-send"_s,
                           { u"--session"_s, u"--print-reply"_s, u"--dest=org.a11y.Bus"_s,
                             u"/org/a11y/bus"_s, u"org.freedesktop.DBus.Properties.Set"_s,
                             u"string:org.a11y.Status"_s, u"string:"_s + property,
                             enabled ? u"variant:boolean:true"_s : u"variant:boolean:false"_s },
                           environment()))
            return false;
    }
    return true;
}

QProcessEnvironment AccessibilityBus::environment(QProcessEnvironment base) const
{
    base.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
    base.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
    base.remove(u"AT_SPI_BUS_ADDRESS"_s);
    // The program's own decision, not the environment's, is what the tests look at.
    base.remove(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s);
    base.remove(u"QT_ACCESSIBILITY"_s);
    return base;
}

QJsonObject AccessibilityBus::tree(const QString &application, const QString &focusRole,
                                   const QString &focusName) const
{
    QStringList args { QStringLiteral(MAROVINE_ATSPI_TREE_SCRIPT), application };
    if (!focusRole.isEmpty())
        args << u"--focus"_s << focusRole << focusName;
    QByteArray out;
    if (!m_up || !runQuietly(QStringLiteral(MAROVINE_ATSPI_PYTHON), args, environment(), &out))
        return {};
    return QJsonDocument::fromJson(out).object();
}

bool AccessibilityBus::startListener(Listener &listener, const char *script,
                                     const QString &application)
{
    if (!m_up || listener.process.state() != QProcess::NotRunning)
        return false;
    listener.process.setProcessEnvironment(environment());
    listener.process.setStandardErrorFile(QProcess::nullDevice());
    listener.process.start(QStringLiteral(MAROVINE_ATSPI_PYTHON),
                           { QString::fromUtf8(script), application });
    if (!listener.process.waitForStarted(10000))
        return false;
    // Ready once it says so: events before that would go unseen.
    return QTest::qWaitFor(
                   [&] {
                       events(listener);
                       return listener.output.startsWith("{\"ready\"")
                               || listener.process.state() == QProcess::NotRunning;
                   },
                   10000)
            && listener.process.state() == QProcess::Running;
}

QList<QJsonObject> AccessibilityBus::events(Listener &listener)
{
    listener.output += listener.process.readAllStandardOutput();
    // Whole lines only; the first one is the listener's "ready".
    const qsizetype end = listener.output.lastIndexOf('\n');
    const QList<QByteArray> lines = listener.output.left(end + 1).split('\n');
    QList<QJsonObject> found;
    for (const QByteArray &line : lines) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (!entry.isEmpty() && !entry.contains(u"ready"_s))
            found.append(entry);
    }
    return found;
}

bool AccessibilityBus::followFocus(const QString &application)
{
    return startListener(m_focusListener, MAROVINE_ATSPI_FOCUS_SCRIPT, application);
}

QList<QJsonObject> AccessibilityBus::focusEvents()
{
    return events(m_focusListener);
}

bool AccessibilityBus::followText(const QString &application)
{
    return startListener(m_textListener, MAROVINE_ATSPI_TEXT_SCRIPT, application);
}

QList<QJsonObject> AccessibilityBus::textEvents()
{
    return events(m_textListener);
}

QJsonObject AccessibilityBus::lastFocus()
{
    const QList<QJsonObject> events = focusEvents();
    return events.isEmpty() ? QJsonObject() : events.last();
}

QList<QJsonObject> AccessibilityBus::nodesWithRole(const QJsonObject &node, const QString &role)
{
    QList<QJsonObject> found;
    if (node.value(u"role"_s).toString() == role)
        found.append(node);
    const QJsonArray children = node.value(u"children"_s).toArray();
    for (const QJsonValue &child : children)
        found.append(nodesWithRole(child.toObject(), role));
    return found;
}

QJsonObject AccessibilityBus::findNode(const QJsonObject &node, const QString &role,
                                       const QString &name)
{
    const QList<QJsonObject> candidates = nodesWithRole(node, role);
    for (const QJsonObject &candidate : candidates) {
        if (candidate.value(u"name"_s).toString() == name)
            return candidate;
    }
    return {};
}

bool AccessibilityBus::hasState(const QJsonObject &node, const QString &state)
{
    return node.value(u"states"_s).toArray().contains(state);
}
