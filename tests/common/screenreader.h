// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef SCREENREADER_H
#define SCREENREADER_H

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

class AccessibilityBus;

// Debian's Orca, headless, listening to the programs a test starts on an accessibility bus of the
// test's own (on the display the test's children use). Its speech goes to a speech-dispatcher of
// its own that speaks into a null sound device; what Orca says is read, utterance by utterance,
// from its own debug output. Orca starts with a settings folder, home and runtime folder of its
// own and the C locale, so its words (role names, "Screen reader on.") are Orca's English ones
// whatever the machine's language, and nothing of a user's Orca settings comes in.
class ScreenReader
{
public:
    explicit ScreenReader(AccessibilityBus &bus);
    ~ScreenReader();

    // Orca and speech-dispatcher are installed.
    static bool available();

    // Starts speech-dispatcher and Orca and waits until Orca has spoken its first words. Empty
    // when it has; otherwise why not, for the failure message.
    QString start(int timeoutMs = 60000);

    // All that Orca has said since it started, one utterance a string, in order.
    QStringList utterances();
    // How many utterances there are so far: a mark to read on from.
    qsizetype mark() { return utterances().size(); }
    QStringList spokenSince(qsizetype mark) { return utterances().mid(mark); }
    // Waits until an utterance from mark on matches the pattern; its index, or -1 when none came
    // in time.
    qsizetype waitFor(const QRegularExpression &pattern, qsizetype mark = 0, int timeoutMs = 20000);
    // Waits until Orca has said nothing for quietMs (so that what a step caused has been said).
    void waitForQuiet(int quietMs = 1500, int timeoutMs = 15000);

    // For a failure message: what Orca said from mark on, one utterance a line.
    QByteArray describe(qsizetype mark = 0);

private:
    void readSpeech();

    AccessibilityBus &m_bus;
    QTemporaryDir m_dir;
    QProcess m_speechDispatcher;
    QProcess m_orca;
    QByteArray m_pending;
    qint64 m_offset = 0;
    // The debug output's entries: each begins with a timestamp, and long ones go on over the
    // lines after it.
    QStringList m_entries;
    QStringList m_utterances;
};

#endif // SCREENREADER_H
