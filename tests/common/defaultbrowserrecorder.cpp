// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "defaultbrowserrecorder.h"

#include <QDesktopServices>

namespace {
const QString schemes[] = { QStringLiteral("http"), QStringLiteral("https") };
}

DefaultBrowserRecorder::DefaultBrowserRecorder(QObject *parent) : QObject(parent)
{
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

DefaultBrowserRecorder::~DefaultBrowserRecorder()
{
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void DefaultBrowserRecorder::open(const QUrl &url)
{
    m_opened.append(url);
}
