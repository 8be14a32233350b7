// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "defaultbrowserrecorder.h"

#include <QDesktopServices>

DefaultBrowserRecorder::DefaultBrowserRecorder(QObject *parent)
    : DefaultBrowserRecorder({ QStringLiteral("http"), QStringLiteral("https") }, parent)
{
}

DefaultBrowserRecorder::DefaultBrowserRecorder(const QStringList &schemes, QObject *parent)
    : QObject(parent), m_schemes(schemes)
{
    for (const QString &scheme : std::as_const(m_schemes))
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

DefaultBrowserRecorder::~DefaultBrowserRecorder()
{
    for (const QString &scheme : std::as_const(m_schemes))
        QDesktopServices::unsetUrlHandler(scheme);
}

void DefaultBrowserRecorder::open(const QUrl &url)
{
    m_opened.append(url);
}
