// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef OFFLINEINTERCEPTOR_H
#define OFFLINEINTERCEPTOR_H

#include <QWebEngineUrlRequestInterceptor>

// Qt WebEngine has no cache-only mode, so offline is the nearest it can do: while a profile has
// this interceptor, no request of its pages leaves the machine.
class OfflineInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit OfflineInterceptor(QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};

#endif // OFFLINEINTERCEPTOR_H
