// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef BROWSERKEYS_H
#define BROWSERKEYS_H

#include "browser/browserengine.h"

#include <QKeyCombination>

#include <optional>

// The browser's keys: a command for the page shown, or none. The platform's own keys for these
// commands, and beside them the keys every browser has. The keypad's modifier makes no
// difference.
std::optional<BrowserEngine::Command> browserCommandFor(QKeyCombination key);

#endif // BROWSERKEYS_H
