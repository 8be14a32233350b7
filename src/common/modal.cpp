// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "modal.h"

#include <QDialog>

int execModal(QDialog &dialog)
{
    return dialog.exec();
}
