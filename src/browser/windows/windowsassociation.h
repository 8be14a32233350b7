// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef WINDOWSASSOCIATION_H
#define WINDOWSASSOCIATION_H

#include <QString>

// The name Windows gives the program it opens addresses of this scheme with (the "open" verb of
// the scheme's association, as Settings > Default apps shows it); empty when none is set, and on
// every other platform.
QString windowsSchemeHandlerName(const QString &scheme);

#endif // WINDOWSASSOCIATION_H
