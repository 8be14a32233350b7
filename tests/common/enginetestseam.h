// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ENGINETESTSEAM_H
#define ENGINETESTSEAM_H

#include "browser/engine/webengineadapter.h"

#include <memory>

// The real engine, made with options the program never uses (the program's has the defaults):
// silent pages, pages kept offline, another text size, a renderer recovery that counts sooner.
inline std::unique_ptr<BrowserEngine> createTestEngine(const EngineOptions &options)
{
    return std::make_unique<WebEngineAdapter>(options);
}

#endif // ENGINETESTSEAM_H
