// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef WINDOWSFRAME_H
#define WINDOWSFRAME_H

#include <QRect>
#include <QSize>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
class QWindow;
QT_END_NAMESPACE

// A top-level window's rectangle as Windows itself names it (GetWindowRect, SetWindowPos). Qt's
// frame geometry on Windows is the frame that is drawn: it leaves out the borders DWM keeps
// invisible round a window (about 7 pixels at 96 dpi on Windows 10 and 11), so a window placed by
// Qt's rectangle comes out larger than the rectangle named. These calls go to Win32 for what Qt
// cannot say; on other platforms, and on Windows under another platform plugin, they do nothing.
class WindowsFrame
{
public:
    // Whether the program runs on Windows' own platform plugin; the other calls do nothing
    // elsewhere.
    static bool isAvailable();

    // The primary monitor in the screen's pixels: (0, 0) to SM_CXSCREEN x SM_CYSCREEN.
    static QRect primaryDisplay();

    // The window's rectangle, frame and invisible borders included, in the screen's pixels.
    static std::optional<QRect> outerGeometry(const QWindow *window);

    // The client size the window has at that outer size, in the screen's pixels, with the frame
    // it has now.
    static std::optional<QSize> clientSizeFor(const QWindow *window, const QSize &outer);

    // Moves and sizes the window's rectangle to outer, without activating it or changing its
    // place in the stacking order.
    static void requestOuterGeometry(const QWindow *window, const QRect &outer);

    // Qt leaves the maximize box out of a window with a fixed border
    // (Qt::MSWindowsFixedSizeDialogHint); this puts it back, with its system menu entry, and
    // keeps the thick frame off that an edge drag would need. Makes the native window if need be.
    static void addMaximizeBox(QWidget *window);
};

#endif // WINDOWSFRAME_H
