// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "addresstext.h"

#include <QFontMetrics>
#include <QHostAddress>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QStringList>

namespace {

const QString ellipsis = QStringLiteral("…");

// Qt's public suffix list has no public call of its own; the cookie jar refuses a cookie for a
// domain that is one, and that answer is the list's.
class SuffixList : public QNetworkCookieJar
{
public:
    // Whether the last labels of host make a public suffix.
    bool isPublicSuffix(qsizetype labels, const QString &host) const
    {
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(host);
        // The jar compares the domain with the host in the form QUrl gives it.
        const QStringList parts = url.host().split(u'.');
        QNetworkCookie cookie(QByteArrayLiteral("n"), QByteArrayLiteral("v"));
        cookie.setDomain(u'.' + parts.mid(parts.size() - labels).join(u'.'));
        return !validateCookie(cookie, url);
    }
};

// Where the document at the address comes from, where the address alone does not say it: the
// origin inside a blob: address, or the one given for an about: address. Empty when it has no
// host (an opaque origin).
QUrl originBehind(const QUrl &address, const QUrl &origin)
{
    const QString scheme = address.scheme();
    QUrl behind;
    if (scheme == u"blob")
        behind = QUrl(address.path());
    else if (scheme == u"about")
        behind = origin;
    else
        return address;
    return behind.host().isEmpty() ? QUrl() : behind;
}

QString hostAndPort(const QUrl &address)
{
    QString host = address.host(QUrl::EncodeUnicode);
    if (host.contains(u':'))
        host = u'[' + host + u']';
    if (address.port() != -1)
        host += u':' + QString::number(address.port());
    return host;
}

QString aboutAddress(const QUrl &address)
{
    // Neither the fragment nor a query: the page chose them, and they name nothing.
    return withoutBidiControls(address.scheme() + u':' + address.path());
}

} // namespace

QString withoutBidiControls(QString text)
{
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    });
    return text;
}

QString siteOf(const QUrl &address, const QUrl &origin)
{
    if (address.isEmpty())
        return {};
    const QString scheme = address.scheme();
    const QUrl behind = originBehind(address, origin);
    if (scheme == u"blob") {
        // As a browser shows it: the origin whole, its scheme included.
        return behind.isEmpty() ? QStringLiteral("blob:null")
                                : QStringLiteral("blob:") + behind.scheme()
                        + QStringLiteral("://") + hostAndPort(behind);
    }
    if (scheme == u"about")
        return behind.isEmpty() ? aboutAddress(address) : siteOf(behind);
    // In its ASCII form: a name in other letters can look like another site's to the letter.
    if (address.host().isEmpty())
        return scheme + u':';
    const QString host = hostAndPort(address);
    return scheme == u"https" ? host : scheme + QStringLiteral("://") + host;
}

QString siteHostOf(const QUrl &address, const QUrl &origin)
{
    return originBehind(address, origin).host(QUrl::EncodeUnicode);
}

QString readableAddress(const QUrl &address, const QUrl &origin)
{
    if (address.scheme() == u"about") {
        const QUrl behind = originBehind(address, origin);
        if (behind.isEmpty())
            return aboutAddress(address);
        return withoutBidiControls(behind.adjusted(QUrl::RemovePath | QUrl::RemoveQuery
                                                   | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                                           .toDisplayString())
                + QStringLiteral(" (") + aboutAddress(address) + u')';
    }
    return withoutBidiControls(address.adjusted(QUrl::RemoveUserInfo).toDisplayString());
}

QString registrableDomain(const QString &host)
{
    QString name = host;
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty() || !QHostAddress(name).isNull())
        return host;
    // The answer keeps the host's own letters, label for label.
    const QStringList labels = name.split(u'.');
    const SuffixList suffixes;
    // Every top-level domain is a public suffix, listed or not.
    for (qsizetype count = 2; count < labels.size(); ++count) {
        if (!suffixes.isPublicSuffix(count, name))
            return labels.mid(labels.size() - count).join(u'.');
    }
    return name;
}

QString fittedAddress(const QString &text, const QString &host, const QFontMetrics &metrics,
                      int width)
{
    const auto fits = [&](const QString &shown) { return metrics.horizontalAdvance(shown) <= width; };
    if (fits(text))
        return text;
    // The host as the text writes it: an international one may stand in its own letters.
    QString written = host;
    qsizetype at = host.isEmpty() ? -1 : text.indexOf(host, 0, Qt::CaseInsensitive);
    if (at < 0 && !host.isEmpty()) {
        written = QUrl::fromAce(host.toLatin1());
        at = text.indexOf(written, 0, Qt::CaseInsensitive);
    }
    if (at < 0)
        return metrics.elidedText(text, Qt::ElideMiddle, width);

    const QString domain = registrableDomain(written);
    const QString head = text.left(at);
    const QString start = written.left(written.size() - domain.size());
    const QString tail = text.mid(at + written.size());
    // The port stays with the domain; the rest of the address is what goes first.
    qsizetype portEnd = 0;
    if (tail.startsWith(u':')) {
        portEnd = 1;
        while (portEnd < tail.size() && tail.at(portEnd).isDigit())
            ++portEnd;
    }
    const QString kept = domain + tail.left(portEnd);
    const QString rest = tail.mid(portEnd);
    // What is left of the rest shows where the host ends.
    const QString restMark = rest.isEmpty() ? QString()
            : rest.startsWith(u'/')         ? u'/' + ellipsis
                                            : ellipsis;

    // The host whole, the rest of the address shortened at its right.
    const QString whole = head + start + kept;
    if (fits(whole + restMark)) {
        const int room = width - metrics.horizontalAdvance(whole);
        return whole + metrics.elidedText(rest, Qt::ElideRight, room);
    }
    // The start of the host shortened at its left, with the scheme and without it.
    for (const QString &front : { head, QString() }) {
        const int room = width - metrics.horizontalAdvance(front + kept + restMark);
        const QString shortened = start.isEmpty() ? QString()
                                                  : metrics.elidedText(start, Qt::ElideLeft, room);
        if (room >= 0 && (start.isEmpty() || !shortened.isEmpty()))
            return front + shortened + kept + restMark;
    }
    const QString marked = (start.isEmpty() ? QString() : ellipsis) + kept;
    if (fits(marked))
        return marked;
    return metrics.elidedText(kept, Qt::ElideMiddle, width);
}
