// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "endingsignals.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

constexpr int endingSignals[] = { SIGTERM, SIGINT, SIGHUP };
constexpr int endingSignalCount = int(sizeof(endingSignals) / sizeof(endingSignals[0]));

// The pipe's ends, and the dispositions the signals had before; one set for the process.
int signalPipe[2] = { -1, -1 };
struct sigaction previousActions[endingSignalCount];

extern "C" void noteEndingSignal(int)
{
    // Only what is safe in a signal handler: write() keeps errno for the code it interrupted.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool makePipe()
{
    if (::pipe(signalPipe) != 0)
        return false;
    for (int end : signalPipe) {
        // Neither end goes to the programs the engine and the desktop start; a full pipe drops
        // the byte instead of blocking the handler (one is enough).
        ::fcntl(end, F_SETFD, ::fcntl(end, F_GETFD) | FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

void closePipe()
{
    for (int &end : signalPipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

} // namespace
#endif

EndingSignals::EndingSignals(QObject *parent) : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (signalPipe[0] >= 0 || !makePipe())
        return;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndingSignals::onSignal);
    struct sigaction action = {};
    action.sa_handler = noteEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < endingSignalCount; ++i)
        ::sigaction(endingSignals[i], &action, &previousActions[i]);
#endif
}

EndingSignals::~EndingSignals()
{
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    for (int i = 0; i < endingSignalCount; ++i)
        ::sigaction(endingSignals[i], &previousActions[i], nullptr);
    delete m_notifier;
    closePipe();
#endif
}

void EndingSignals::onSignal()
{
#ifdef Q_OS_UNIX
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof(bytes)) > 0) {
    }
#endif
    // What the session's end does too: Qt closes the windows, then the loop ends with 0.
    QCoreApplication::quit();
}
