// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef SCREENPIXELS_H
#define SCREENPIXELS_H

#include <QPoint>
#include <QRect>
#include <QSize>

QT_BEGIN_NAMESPACE
class QScreen;
QT_END_NAMESPACE

// Qt keeps a screen's corner in the screen's own pixels and scales only what lies beyond it. A
// rectangle of the program's pixels in the screen's, and back: at a fractional scale a pixel
// off, never more.
QRect inScreenPixels(const QScreen *screen, const QRect &rect);
QRect fromScreenPixels(const QScreen *screen, const QRect &rect);

// Top-left corner of a window of that outer size centred on area. Integer division truncates
// toward zero, so an area narrower than the window puts its left edge just off the area by half
// the difference, rounded toward the centre.
QPoint centredOn(const QRect &area, const QSize &outer);

#endif // SCREENPIXELS_H
