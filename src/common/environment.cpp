// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "environment.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QList>
#include <QUrl>

#if defined(Q_OS_UNIX)
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#if defined(Q_OS_LINUX)
#include <linux/close_range.h>
#endif
#endif

namespace {

// A variable the program changed: what the user's environment held in it, and what the program
// holds in it now.
struct ChangedVariable
{
    QByteArray name;
    bool userSet = false;
    QByteArray userValue;
    bool programSet = false;
    QByteArray programValue;
};

QList<ChangedVariable> &changedVariables()
{
    static QList<ChangedVariable> changed;
    return changed;
}

// The first change of a variable is the one that remembers the user's value.
ChangedVariable &entryFor(const char *name)
{
    QList<ChangedVariable> &changed = changedVariables();
    for (ChangedVariable &entry : changed) {
        if (entry.name == name)
            return entry;
    }
    changed.append({ name, qEnvironmentVariableIsSet(name), qgetenv(name), false, {} });
    return changed.last();
}

void put(const QByteArray &name, bool set, const QByteArray &value)
{
    if (set)
        qputenv(name.constData(), value);
    else
        qunsetenv(name.constData());
}

} // namespace

void setForTheProgram(const char *name, const QByteArray &value)
{
    ChangedVariable &entry = entryFor(name);
    entry.programSet = true;
    entry.programValue = value;
    qputenv(name, value);
}

void unsetForTheProgram(const char *name)
{
    ChangedVariable &entry = entryFor(name);
    entry.programSet = false;
    entry.programValue.clear();
    qunsetenv(name);
}

void openForTheUser(const QUrl &address)
{
    // The desktop starts the program it picks from this process, inside this call (xdg-open on
    // X11 and Wayland, ShellExecute on Windows), so the user's values are back for exactly
    // that long. The engine reads these variables only as it starts, long before.
    const QList<ChangedVariable> &changed = changedVariables();
    for (const ChangedVariable &entry : changed)
        put(entry.name, entry.userSet, entry.userValue);
    startingAProgram([&address] { QDesktopServices::openUrl(address); });
    for (const ChangedVariable &entry : changed)
        put(entry.name, entry.programSet, entry.programValue);
}

#if defined(Q_OS_UNIX)
// Set on the thread that starts a program, for as long as it does; a forked child is a copy of
// that thread, so it sees the mark too.
static thread_local bool startingHere = false;

static void leaveOnlyStandardChannelsInAFork()
{
    if (startingHere)
        leaveOnlyStandardChannelsOnExec();
}
#endif

void leaveOnlyStandardChannelsOnExec()
{
#if defined(Q_OS_UNIX)
#if defined(Q_OS_LINUX) && defined(CLOSE_RANGE_CLOEXEC)
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    // Kernels before 5.11 have no close_range(); fcntl() is as safe between fork and exec.
    const long highest = qMin(::sysconf(_SC_OPEN_MAX), 65536L);
    for (int fd = 3; fd < highest; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
#endif
}

void startingAProgram(const std::function<void()> &start)
{
#if defined(Q_OS_UNIX)
    // The engine's threads open files at any time, so a file opened between the marks below and
    // the fork would still be handed on. Where Qt forks with fork() (QProcess::startDetached()
    // on Qt 6.4, which QDesktopServices uses), the child marks every file itself, before exec;
    // where it does not (Qt 6.8's vfork()), the marks below leave the shortest window there is.
    static const bool childMarks = ::pthread_atfork(nullptr, nullptr,
                                                    leaveOnlyStandardChannelsInAFork) == 0;
    Q_UNUSED(childMarks);
    const bool wasStarting = startingHere;
    startingHere = true;
    // Qt 6.4 has no way to ask QProcess or QDesktopServices for it (QProcess's
    // UnixProcessFlag::CloseFileDescriptors comes with 6.6, and QDesktopServices takes no
    // process settings at all), so the files are marked in this process: the child forked inside
    // start takes the marks with it, and exec closes them there.
    QList<int> marked;
    const auto mark = [&marked](int fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC) && ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0)
            marked.append(fd);
    };
#if defined(Q_OS_LINUX)
    // The open files are listed by the kernel; the listing's own is closed on exec already.
    if (DIR *open = ::opendir("/proc/self/fd")) {
        QList<int> numbers;
        while (const dirent *entry = ::readdir(open)) {
            bool isNumber = false;
            const int fd = QByteArray(entry->d_name).toInt(&isNumber);
            if (isNumber && fd > 2)
                numbers.append(fd);
        }
        ::closedir(open);
        for (int fd : std::as_const(numbers))
            mark(fd);
    } else
#endif
    {
        const long highest = qMin(::sysconf(_SC_OPEN_MAX), 65536L);
        for (int fd = 3; fd < highest; ++fd)
            mark(fd);
    }
    start();
    startingHere = wasStarting;
    for (int fd : std::as_const(marked)) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    }
#else
    // Windows hands a started program no handles it was not given.
    start();
#endif
}
