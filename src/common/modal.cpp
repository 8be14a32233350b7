// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "modal.h"

#include <QDialog>
#include <QGuiApplication>
#include <QWindow>

int execModal(QDialog &dialog, QWidget *over)
{
    const QString platform = QGuiApplication::platformName();
    if (over && !dialog.parentWidget()
        && (platform.startsWith(u"wayland") || platform == u"xcb")) {
        dialog.winId();
        over->window()->winId();
        if (QWindow *own = dialog.windowHandle())
            own->setTransientParent(over->window()->windowHandle());
    }
    return dialog.exec();
}
