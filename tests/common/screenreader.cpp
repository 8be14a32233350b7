// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screenreader.h"

#include "accessibilitybus.h"
#include "testconfig.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString orcaLauncher = u"/usr/bin/orca"_s;

// An entry of Orca's debug output begins with the time it was written.
const QRegularExpression entryStart(u"^\\d\\d:\\d\\d:\\d\\d\\.\\d+ - "_s);
// What Orca hands to speech: its text in quotes, then the voice it is spoken in (a Python
// dictionary), which may itself hold quotes.
const QRegularExpression spoken(
        u"^SPEECH OUTPUT: '(.*)'(?: voice=\\S+)?\\s*(?:\\{.*\\})?\\s*$"_s,
        QRegularExpression::DotMatchesEverythingOption);

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

} // namespace

ScreenReader::ScreenReader(AccessibilityBus &bus) : m_bus(bus) { }

ScreenReader::~ScreenReader()
{
    stop(m_orca);
    stop(m_speechDispatcher);
}

bool ScreenReader::available()
{
    return QFileInfo(orcaLauncher).isExecutable()
            && !QStandardPaths::findExecutable(u"speech-dispatcher"_s).isEmpty();
}

QString ScreenReader::start(int timeoutMs)
{
    if (!m_bus.isUp())
        return u"no accessibility bus"_s;
    if (!m_dir.isValid())
        return u"no folder for the screen reader"_s;
    const QDeadlineTimer deadline(timeoutMs);
    const QDir dir(m_dir.path());
    for (const char *sub : { "speechd", "orca", "home" })
        dir.mkpath(QString::fromLatin1(sub));

    QProcessEnvironment env = m_bus.environment();
    // Nothing of the user's: no home, settings, caches or dconf database, and Orca's own words.
    env.insert(u"HOME"_s, dir.filePath(u"home"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"home/.config"_s));
    env.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"home/.local/share"_s));
    env.insert(u"XDG_CACHE_HOME"_s, dir.filePath(u"home/.cache"_s));
    env.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);
    env.insert(u"LANG"_s, u"C.UTF-8"_s);
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    env.remove(u"LANGUAGE"_s);
    const QString socket = dir.filePath(u"speechd/speechd.sock"_s);
    env.insert(u"SPEECHD_ADDRESS"_s, u"unix_socket:"_s + socket);

    // Speech into ALSA's null device through speech-dispatcher's dummy module: what is said
    // reaches a synthesizer the way it would on a desktop, and no sound card is needed.
    QFile config(dir.filePath(u"speechd/speechd.conf"_s));
    if (!config.open(QIODevice::WriteOnly)
        || config.write("AudioOutputMethod \"alsa\"\n"
                        "AudioALSADevice \"null\"\n"
                        "AddModule \"dummy\" \"sd_dummy\" \"\"\n"
                        "DefaultModule dummy\n")
                < 0)
        return u"cannot write the speech settings"_s;
    config.close();
    m_speechDispatcher.setProcessEnvironment(env);
    m_speechDispatcher.setStandardOutputFile(QProcess::nullDevice());
    m_speechDispatcher.setStandardErrorFile(dir.filePath(u"speechd/errors.txt"_s));
    m_speechDispatcher.start(u"speech-dispatcher"_s,
                             { u"--run-single"_s, u"--timeout"_s, u"0"_s, u"--config-dir"_s,
                               dir.filePath(u"speechd"_s), u"--log-dir"_s,
                               dir.filePath(u"speechd"_s), u"--communication-method"_s,
                               u"unix_socket"_s, u"--socket-path"_s, socket });
    if (!m_speechDispatcher.waitForStarted(10000))
        return u"speech-dispatcher did not start"_s;
    // Orca would start a speech-dispatcher of the user's own if it came before this one.
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, deadline.remainingTime()))
        return u"speech-dispatcher did not open its socket"_s;

    m_orca.setProcessEnvironment(env);
    m_orca.setProcessChannelMode(QProcess::MergedChannels);
    m_orca.setStandardOutputFile(dir.filePath(u"orca/output.txt"_s));
    m_orca.start(QStringLiteral(MAROVINE_ATSPI_PYTHON),
                 { QStringLiteral(MAROVINE_ORCA_RUN_SCRIPT), u"--user-prefs"_s,
                   dir.filePath(u"orca"_s), u"--debug-file"_s, dir.filePath(u"orca/debug.txt"_s),
                   u"--disable"_s, u"braille,braille-monitor"_s });
    if (!m_orca.waitForStarted(10000))
        return u"Orca did not start"_s;
    if (!QTest::qWaitFor([&] { return !utterances().isEmpty() || m_orca.state() != QProcess::Running; },
                         deadline.remainingTime())
        || utterances().isEmpty()) {
        QFile output(dir.filePath(u"orca/output.txt"_s));
        output.open(QIODevice::ReadOnly);
        return u"Orca said nothing: "_s + QString::fromUtf8(output.readAll().right(2000));
    }
    return {};
}

void ScreenReader::readSpeech()
{
    QFile debug(QDir(m_dir.path()).filePath(u"orca/debug.txt"_s));
    if (!debug.open(QIODevice::ReadOnly) || !debug.seek(m_offset))
        return;
    const QByteArray more = debug.readAll();
    m_offset += more.size();
    m_pending += more;
    const qsizetype end = m_pending.lastIndexOf('\n');
    if (end < 0)
        return;
    const QList<QByteArray> lines = m_pending.left(end).split('\n');
    m_pending.remove(0, end + 1);
    // Entries are taken only once the next one has begun, since a long one goes on over several
    // lines.
    for (const QByteArray &line : lines) {
        const QString text = QString::fromUtf8(line);
        const QRegularExpressionMatch start = entryStart.match(text);
        if (start.hasMatch()) {
            m_entries.append(text.mid(start.capturedLength()));
        } else if (!m_entries.isEmpty()) {
            // Orca indents the lines after the first by the width of its timestamp.
            m_entries.last() += u'\n' + (text.startsWith(QString(18, u' ')) ? text.mid(18) : text);
        }
    }
    while (m_entries.size() > 1) {
        const QRegularExpressionMatch said = spoken.match(m_entries.takeFirst());
        if (said.hasMatch())
            m_utterances.append(said.captured(1).trimmed());
    }
}

QStringList ScreenReader::utterances()
{
    readSpeech();
    // The last entry stands once no more lines have come after it for a moment: Orca writes each
    // entry whole, line-buffered, so a finished entry is complete.
    if (m_entries.size() == 1 && m_pending.isEmpty()) {
        const QRegularExpressionMatch said = spoken.match(m_entries.constFirst());
        if (said.hasMatch()) {
            m_entries.clear();
            m_utterances.append(said.captured(1).trimmed());
        }
    }
    return m_utterances;
}

qsizetype ScreenReader::waitFor(const QRegularExpression &pattern, qsizetype mark, int timeoutMs)
{
    qsizetype found = -1;
    // found says whether it came.
    [[maybe_unused]] const bool came = QTest::qWaitFor(
            [&] {
                const QStringList said = utterances();
                for (qsizetype i = mark; i < said.size(); ++i) {
                    if (pattern.match(said.at(i)).hasMatch()) {
                        found = i;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
    return found;
}

void ScreenReader::waitForQuiet(int quietMs, int timeoutMs)
{
    QElapsedTimer quiet;
    quiet.start();
    qsizetype count = mark();
    const QDeadlineTimer deadline(timeoutMs);
    while (quiet.elapsed() < quietMs && !deadline.hasExpired()) {
        QTest::qWait(100);
        const qsizetype now = mark();
        if (now != count) {
            count = now;
            quiet.restart();
        }
    }
}

QByteArray ScreenReader::describe(qsizetype mark)
{
    const QStringList said = spokenSince(mark);
    return said.isEmpty() ? QByteArrayLiteral("Orca said nothing")
                          : u"Orca said:\n  "_s.append(said.join(u"\n  "_s)).toUtf8();
}
