// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef OTHERPROGRAMS_H
#define OTHERPROGRAMS_H

#include <QString>

// Whether the engine opens an address of scheme itself; the others (mailto:, tel:, a program's
// own) would go to another program, which a page may do only when the user clicked, and only
// after asking.
bool engineHandlesScheme(const QString &scheme);

#endif // OTHERPROGRAMS_H
