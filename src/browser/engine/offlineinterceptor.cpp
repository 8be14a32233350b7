// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "offlineinterceptor.h"

#include <QUrl>

OfflineInterceptor::OfflineInterceptor(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent) { }

void OfflineInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QString scheme = info.requestUrl().scheme();
    if (scheme == u"http" || scheme == u"https" || scheme == u"ws" || scheme == u"wss"
        || scheme == u"ftp")
        info.block(true);
}
