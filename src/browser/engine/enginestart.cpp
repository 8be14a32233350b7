// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "enginestart.h"

#include "browser/browserengine.h"
#include "common/environment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

// Qt has no public call for the helper's path, so this is Qt's own search, as subProcessPath()
// in qtwebengine's src/core/web_engine_library_info.cpp does it in 6.4 and in 6.8 alike:
// QTWEBENGINEPROCESS_PATH alone when it is set; otherwise LibraryExecutablesPath, then
// BinariesPath (the Qt installer's layout on Windows), then the program's own folder. A macOS
// framework build keeps the helper inside the framework bundle, where the engine always finds it.
bool helperProcessFound()
{
#if defined(Q_OS_DARWIN) && defined(QT_MAC_FRAMEWORK_BUILD)
    return true;
#else
    const QString fromEnvironment = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!fromEnvironment.isEmpty())
        return QFileInfo::exists(fromEnvironment);

    // WORKAROUND for Qt before 6.5 (qWebEngineProcessName() came in 6.5.0, qtwebengine
    // 1f4fdb06b): there the helper's name is guessed.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // The name Qt was built with, a debug postfix included.
    const QStringList names { QString::fromLatin1(qWebEngineProcessName()) };
#elif defined(Q_OS_WIN)
    // A debug-and-release build adds its postfix "d" in Debug.
    const QStringList names { QStringLiteral("QtWebEngineProcess"),
                              QStringLiteral("QtWebEngineProcessd") };
#else
    const QStringList names { QStringLiteral("QtWebEngineProcess") };
#endif
#if defined(Q_OS_WIN)
    const QString suffix = QStringLiteral(".exe");
#else
    const QString suffix;
#endif
    const QStringList folders { QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath),
                                QLibraryInfo::path(QLibraryInfo::BinariesPath),
                                QCoreApplication::applicationDirPath() };
    for (const QString &folder : folders) {
        for (const QString &name : names) {
            if (QFileInfo::exists(folder + u'/' + name + suffix))
                return true;
        }
    }
    return false;
#endif
}

bool engineHasRoomToStart()
{
#ifdef Q_OS_UNIX
    // Measured on x86-64 with Qt WebEngine 6.4.2 (Chromium 90), whose browser process dies
    // under a limit below about 3.9 GB, and 6.8.2 (Chromium 118), below about 4.4 GB, each in
    // the engine's start-up (a failed CHECK); below about 2.5 GB Mesa's usual software OpenGL
    // dies as QApplication is made. Its renderers need more; where they cannot start the panel
    // says so.
    constexpr rlim_t leastAddressSpace = rlim_t(9) << 29; // 4.5 GiB
    rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && limit.rlim_cur < leastAddressSpace) {
        // Mesa's simplest software renderer, which needs no code generator: it draws the error
        // box within the limit, on X11 and Wayland alike.
        setForTheProgram("LIBGL_ALWAYS_SOFTWARE", "1");
        setForTheProgram("GALLIUM_DRIVER", "softpipe");
        return false;
    }
#endif
    return true;
}
