// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "zoomsteps.h"

#include <array>

qreal ZoomSteps::factorForLevel(int level)
{
    // Level 2 is the page's own size; the steps follow the usual browser text sizes.
    static constexpr std::array<qreal, 5> factors { 0.75, 0.9, 1.0, 1.2, 1.5 };
    return factors[size_t(qBound(0, level, int(factors.size()) - 1))];
}

qreal ZoomSteps::next(qreal factor, int direction)
{
    // The steps browsers take, within what the engine accepts (0.25 to 5).
    static constexpr std::array<qreal, 17> steps { 0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0,
                                                   1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0,
                                                   5.0 };
    constexpr qreal slack = 0.001;
    if (direction > 0) {
        for (qreal step : steps) {
            if (step > factor + slack)
                return step;
        }
        return steps.back();
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if (*step < factor - slack)
            return *step;
    }
    return steps.front();
}
