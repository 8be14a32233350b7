// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "errorpages.h"

#include <QFile>
#include <QUrl>

namespace {

// The engine's code for a navigation that was stopped (net::ERR_ABORTED).
constexpr int netErrorAborted = -3;

} // namespace

bool ErrorPages::explains(Failure failure, int code)
{
    return failure != Failure::HttpStatus && code != netErrorAborted;
}

QString ErrorPages::reason(Failure failure, int code, const QString &engineText, bool offline)
{
    QString reason;
    // The program's own refusal of every request: blocked by the client, or access denied as
    // later engines put it.
    if (offline && (code == -20 || code == -10)) {
        reason = QStringLiteral("此程序目前不连接网络。");
    } else if (failure == Failure::Certificate) {
        switch (code) {
        case -200: reason = QStringLiteral("证书上的名称与此网站的地址不符。"); break;
        case -201: reason = QStringLiteral("证书已过期或尚未生效。"); break;
        case -202: reason = QStringLiteral("证书不是由受信任的机构颁发的。"); break;
        default: reason = QStringLiteral("证书无效。"); break;
        }
    } else {
        switch (code) {
        case -7:
        case -118: reason = QStringLiteral("连接超时：服务器没有及时回应。"); break;
        case -100:
        case -101:
        case -324: reason = QStringLiteral("服务器断开了连接，没有发回内容。"); break;
        case -102: reason = QStringLiteral("服务器拒绝了连接。"); break;
        case -105:
        case -137: reason = QStringLiteral("找不到此网站的服务器（域名无法解析）。"); break;
        case -106: reason = QStringLiteral("没有连接到互联网。"); break;
        case -109: reason = QStringLiteral("无法到达此地址。"); break;
        case -310: reason = QStringLiteral("此页面重定向次数过多。"); break;
        default: reason = QStringLiteral("无法载入此页面。"); break;
        }
    }
    // The engine's own words stay beside ours, for whoever has to look the fault up.
    if (!engineText.isEmpty())
        reason += QStringLiteral("（%1）").arg(engineText);
    return reason;
}

QString ErrorPages::html(const QString &resource, const QUrl &address, const QString &reason)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString target = QString::fromUtf8(address.toEncoded()).toHtmlEscaped();
    QString html = QString::fromUtf8(file.readAll());
    html.replace(QStringLiteral("{address}"), address.toDisplayString().toHtmlEscaped());
    html.replace(QStringLiteral("{reason}"), reason.toHtmlEscaped());
    html.replace(QStringLiteral("{target}"), target);
    return html;
}
