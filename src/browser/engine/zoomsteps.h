// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ZOOMSTEPS_H
#define ZOOMSTEPS_H

#include <QtGlobal>

// A browser's zoom steps, and the factors of the five text sizes.
namespace ZoomSteps {
// The zoom factor of text size level 0..4, smallest to largest; 2 is the page's own size.
qreal factorForLevel(int level);
// The next zoom factor up (direction > 0) or down from factor, in a browser's steps.
qreal next(qreal factor, int direction);
} // namespace ZoomSteps

#endif // ZOOMSTEPS_H
