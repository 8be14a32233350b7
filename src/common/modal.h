// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef MODAL_H
#define MODAL_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QDialog;
class QWidget;
QT_END_NAMESPACE

// Every modal dialog and message box of the program is run through here, so there is one place
// where it waits for the user (and where a test can find it with
// QApplication::activeModalWidget()). over is the window the dialog stands for the moment above,
// when it has no parent of its own: on Wayland the compositor keeps a window above another only
// when told it belongs to it, and a dialog buried under the main window would leave the program
// looking frozen. There the dialog also asks for the keyboard when it is shown, and the windows
// it blocks stay blocked against the compositor's close requests and pass on to it the keys the
// compositor gives them; elsewhere the window manager and Qt do that. On X11 Qt makes a dialog without a parent transient for its own unmapped leader
// window, which some window managers (IceWM) take for no parent and give a taskbar button of
// its own.
int execModal(QDialog &dialog, QWidget *over = nullptr);

#endif // MODAL_H
