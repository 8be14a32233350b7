// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsframe.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef Q_OS_WIN
#include <qt_windows.h>

namespace {

HWND handleOf(const QWindow *window)
{
    if (!WindowsFrame::isAvailable() || !window || !window->handle())
        return nullptr;
    return reinterpret_cast<HWND>(window->winId());
}

QRect rectOf(const RECT &rect)
{
    return { rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top };
}

} // namespace

bool WindowsFrame::isAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

QRect WindowsFrame::primaryDisplay()
{
    if (!isAvailable())
        return {};
    return { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
}

std::optional<QRect> WindowsFrame::outerGeometry(const QWindow *window)
{
    HWND hwnd = handleOf(window);
    RECT rect;
    if (!hwnd || !GetWindowRect(hwnd, &rect))
        return std::nullopt;
    return rectOf(rect);
}

std::optional<QSize> WindowsFrame::clientSizeFor(const QWindow *window, const QSize &outer)
{
    HWND hwnd = handleOf(window);
    RECT windowRect;
    RECT clientRect;
    if (!hwnd || !GetWindowRect(hwnd, &windowRect) || !GetClientRect(hwnd, &clientRect))
        return std::nullopt;
    const QSize frame = rectOf(windowRect).size() - rectOf(clientRect).size();
    return outer - frame;
}

void WindowsFrame::requestOuterGeometry(const QWindow *window, const QRect &outer)
{
    HWND hwnd = handleOf(window);
    if (!hwnd || outer.isEmpty())
        return;
    SetWindowPos(hwnd, nullptr, outer.x(), outer.y(), outer.width(), outer.height(),
                 SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}

void WindowsFrame::addMaximizeBox(QWidget *window)
{
    if (!isAvailable() || !window)
        return;
    window->winId();
    HWND hwnd = handleOf(window->windowHandle());
    if (!hwnd)
        return;
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR wanted = (style | WS_MAXIMIZEBOX | WS_SYSMENU) & ~LONG_PTR(WS_THICKFRAME);
    if (wanted == style)
        return;
    SetWindowLongPtrW(hwnd, GWL_STYLE, wanted);
    // The frame is drawn anew only when told.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE
                         | SWP_FRAMECHANGED);
}

#else

bool WindowsFrame::isAvailable()
{
    return false;
}

QRect WindowsFrame::primaryDisplay()
{
    return {};
}

std::optional<QRect> WindowsFrame::outerGeometry(const QWindow *)
{
    return std::nullopt;
}

std::optional<QSize> WindowsFrame::clientSizeFor(const QWindow *, const QSize &)
{
    return std::nullopt;
}

void WindowsFrame::requestOuterGeometry(const QWindow *, const QRect &) { }

void WindowsFrame::addMaximizeBox(QWidget *) { }

#endif
