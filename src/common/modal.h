// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef MODAL_H
#define MODAL_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

// Every modal dialog and message box of the program is run through here, so there is one place
// where it waits for the user (and where a test can find it with
// QApplication::activeModalWidget()).
int execModal(QDialog &dialog);

#endif // MODAL_H
