// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "outerframe.h"

#include "common/x11frame.h"

#include <QWidget>
#include <QWindow>

bool OuterFrame::inScreenPixels()
{
    return X11Frame::isAvailable() && X11Frame::windowManagerRunning();
}

std::optional<QRect> OuterFrame::of(const QWidget *window)
{
    if (inScreenPixels())
        return X11Frame::outerGeometry(window->windowHandle());
    const QRect outer = window->frameGeometry();
    if (X11Frame::isAvailable())
        return outer;
    return outer != window->geometry() ? std::optional<QRect>(outer) : std::nullopt;
}

void OuterFrame::request(QWidget *window, const QRect &outer)
{
    if (inScreenPixels()) {
        X11Frame::requestOuterGeometry(window->windowHandle(), outer);
        return;
    }
    window->move(outer.topLeft());
    window->resize(window->size() + (outer.size() - window->frameGeometry().size()));
}

QMargins OuterFrame::margins(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}
