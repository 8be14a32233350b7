// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "displaycheck.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstring>
#endif

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)

// The platforms Qt tries, in its order: what QT_QPA_PLATFORM names, or else Wayland for a
// Wayland session and X11 (Qt's own choice on Linux since 6.3), each without its options.
QStringList platformsToTry()
{
    QStringList names;
    const QString named = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!named.isEmpty()) {
        names = named.split(u';', Qt::SkipEmptyParts);
    } else {
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
            || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
            names << QStringLiteral("wayland");
        names << QStringLiteral("xcb");
    }
    for (QString &name : names)
        name = name.section(u':', 0, 0).trimmed();
    return names;
}

bool canReachX11(const QString &display)
{
    if (display.isEmpty())
        return false;
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool reached = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return reached;
}

// The compositor's socket, where libwayland-client looks for it.
QString waylandSocket(const QString &display)
{
    if (QDir::isAbsolutePath(display))
        return display;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + u'/' + display;
}

bool canReachWayland(const QString &display)
{
    // A socket handed over by whoever started the program is already connected.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true;
    const QByteArray path = QFile::encodeName(waylandSocket(display));
    sockaddr_un address {};
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool reached = ::connect(fd, reinterpret_cast<const sockaddr *>(&address),
                                   sizeof(address))
            == 0;
    ::close(fd);
    return reached;
}

#endif

} // namespace

QString startFailureLine(const QString &chinese, const QString &english)
{
    const QStringList languages = QLocale::system().uiLanguages();
    const bool readsChinese =
            !languages.isEmpty() && languages.first().startsWith(QLatin1String("zh"));
    return readsChinese ? QStringLiteral("Marovine 无法启动：") + chinese
                        : QStringLiteral("Marovine cannot start: ") + english;
}

QString missingDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    QStringList chinese;
    QStringList english;
    const QStringList platforms = platformsToTry();
    for (const QString &platform : platforms) {
        if (platform == QLatin1String("xcb")) {
            if (canReachX11(x11))
                return {};
            if (x11.isEmpty() && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
                chinese << QStringLiteral("没有可以显示窗口的桌面（DISPLAY 和 WAYLAND_DISPLAY 均未设置）");
                english << QStringLiteral("there is no display to open its window on (neither "
                                          "DISPLAY nor WAYLAND_DISPLAY is set)");
            } else if (x11.isEmpty()) {
                chinese << QStringLiteral("没有 X 显示（DISPLAY 未设置）");
                english << QStringLiteral("there is no X display (DISPLAY is not set)");
            } else {
                chinese << QStringLiteral("无法连接 X 显示“%1”").arg(x11);
                english << QStringLiteral("the X display \"%1\" cannot be reached").arg(x11);
            }
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            if (canReachWayland(wayland))
                return {};
            chinese << QStringLiteral("无法连接 Wayland 显示“%1”").arg(wayland);
            english << QStringLiteral("the Wayland display \"%1\" cannot be reached").arg(wayland);
        } else {
            // Qt's other platforms draw somewhere of their own; Qt tells if they fail.
            return {};
        }
    }
    if (english.isEmpty())
        return {};
    return startFailureLine(chinese.join(QStringLiteral("，也")) + QStringLiteral("。"),
                            english.join(QStringLiteral(", and ")) + u'.');
#else
    return {};
#endif
}
