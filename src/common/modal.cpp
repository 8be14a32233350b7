// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "modal.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace {

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(u"wayland");
}

} // namespace

int execModal(QDialog &dialog, QWidget *over)
{
    if (over && !dialog.parentWidget()
        && (onWayland() || QGuiApplication::platformName() == u"xcb")) {
        dialog.winId();
        over->window()->winId();
        if (QWindow *own = dialog.windowHandle())
            own->setTransientParent(over->window()->windowHandle());
    }
    // The window may go while the dialog waits (the session ends).
    const QPointer<QWidget> window = over ? over->window() : nullptr;
    const int result = dialog.exec();
    // The keyboard goes back to the window the dialog stood over, as it does from a dialog a
    // window owns: not every window manager gives it back from one without an owner, and on X11
    // without a window manager nothing does. A Wayland compositor does it itself, and a Wayland
    // client may not ask.
    if (window && window->isVisible() && !onWayland())
        window->activateWindow();
    return result;
}
