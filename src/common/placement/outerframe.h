// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef OUTERFRAME_H
#define OUTERFRAME_H

#include <QMargins>
#include <QRect>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// Where the program meets the window system over a top-level window's outer frame, the frame
// the window manager draws round it included. On X11 under a window manager frames are read and
// asked for in the screen's own pixels, which Qt's cannot name at a scale factor (an odd frame
// never ends on the screen's edge at 2); elsewhere in Qt's. (Windows' window rectangle, which
// counts the invisible borders Qt's frame leaves out, is WindowsFrame's.)
class OuterFrame
{
public:
    // Whether frames are in the screen's own pixels.
    static bool inScreenPixels();

    // The outer frame; none while the window manager has not framed the window. On X11 without
    // a window manager nothing frames it: its frame is its client area.
    static std::optional<QRect> of(const QWidget *window);

    // Asks for the window whose outer frame is outer, in the same pixels.
    static void request(QWidget *window, const QRect &outer);

    // What the frame adds round the window's client area, in Qt's pixels: none until the window
    // manager has framed it (on X11, once it has been mapped and reparented).
    static QMargins margins(const QWidget *window);
};

#endif // OUTERFRAME_H
