// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engineview.h"

EngineView::EngineView(QWidget *parent) : QWebEngineView(parent) { }

QWebEngineView *EngineView::createWindow(QWebEnginePage::WebWindowType type)
{
    Q_UNUSED(type);
    return m_opener ? m_opener() : nullptr;
}
