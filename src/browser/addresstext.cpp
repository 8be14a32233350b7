// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "addresstext.h"

QString withoutBidiControls(QString text)
{
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    });
    return text;
}

QString siteOf(const QUrl &address)
{
    if (address.isEmpty())
        return {};
    const QString scheme = address.scheme();
    // In its ASCII form: a name in other letters can look like another site's to the letter.
    QString host = address.host(QUrl::EncodeUnicode);
    if (host.isEmpty()) {
        if (scheme == u"about")
            return withoutBidiControls(address.toString());
        return scheme + u':';
    }
    if (host.contains(u':'))
        host = u'[' + host + u']';
    if (address.port() != -1)
        host += u':' + QString::number(address.port());
    return scheme == u"https" ? host : scheme + QStringLiteral("://") + host;
}

QString readableAddress(const QUrl &address)
{
    return withoutBidiControls(address.toDisplayString());
}
