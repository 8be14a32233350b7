// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef X11FRAME_H
#define X11FRAME_H

#include <QMargins>
#include <QRect>

#include <optional>

QT_BEGIN_NAMESPACE
class QWindow;
QT_END_NAMESPACE

// A top-level window's frame on X11 in the screen's own pixels. Qt places windows in
// device-independent pixels, and at a scale factor those cannot name every pixel of the screen:
// at 2, a frame whose edges add up to an odd number of pixels can never be made to end exactly at
// the screen's edge. These calls go to the X server directly for what Qt cannot say.
class X11Frame
{
public:
    // Whether the program runs on X11 at all; the other calls do nothing elsewhere.
    static bool isAvailable();

    // Whether a window manager that follows the desktop conventions runs
    // (_NET_SUPPORTING_WM_CHECK on the root window).
    static bool windowManagerRunning();

    // The frame the window manager put round the window (_NET_FRAME_EXTENTS), in screen pixels;
    // nothing while the window is not framed, none at all without a window manager.
    static std::optional<QMargins> extents(const QWindow *window);

    // The window's outer rectangle, frame included, in screen pixels.
    static std::optional<QRect> outerGeometry(const QWindow *window);

    // Asks the window manager for a window whose frame covers outer exactly. A window of fixed
    // size is fixed at the new size.
    static void requestOuterGeometry(const QWindow *window, const QRect &outer);

    // The part of the screen the window manager keeps clear of its panels and docks
    // (_NET_WORKAREA of the current desktop), in screen pixels. It is one rectangle over all
    // monitors, which Qt does not apply to any of several monitors.
    static std::optional<QRect> workArea();

    // Asks, before the window is first shown, that taskbars and pagers leave it out
    // (_NET_WM_STATE_SKIP_TASKBAR).
    static void keepOffTaskbar(const QWindow *window);
};

#endif // X11FRAME_H
