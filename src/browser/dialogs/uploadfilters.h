// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef UPLOADFILTERS_H
#define UPLOADFILTERS_H

#include <QStringList>

// The upload dialog's filters for what an <input type=file accept=...> takes (MIME types, kinds
// such as image/*, and extensions): those files first, then all files.
QStringList uploadFilters(const QStringList &accepted);

#endif // UPLOADFILTERS_H
