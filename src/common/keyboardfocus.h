// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef KEYBOARDFOCUS_H
#define KEYBOARDFOCUS_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// Draws a frame round whichever control of the dialog has the keyboard, from the moment it
// opens. Fusion, Qt's own style and the one most desktops give a Qt program here, draws the
// focus only once the user has pressed Tab in that window, and never on a default button, whose
// look it shares: a dialog could look the same to the pixel with the focus on its box or on its
// button.
void drawKeyboardFocus(QWidget *dialog);

#endif // KEYBOARDFOCUS_H
