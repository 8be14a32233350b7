// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "localserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

LocalServer::LocalServer(quint16 port, QObject *parent)
    : LocalServer(QHostAddress(QHostAddress::LocalHost), port, parent)
{
}

LocalServer::LocalServer(const QHostAddress &address, quint16 port, QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LocalServer::onNewConnection);
    m_server->listen(address, port);
}

bool LocalServer::isListening() const
{
    return m_server->isListening();
}

quint16 LocalServer::port() const
{
    return m_server->serverPort();
}

QUrl LocalServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://%1:%2%3")
                        .arg(m_server->serverAddress().toString())
                        .arg(port())
                        .arg(path));
}

void LocalServer::addPage(const QString &path, const QByteArray &body,
                          const QByteArray &contentType, const QByteArray &extraHeaders)
{
    m_pages.insert(path, Page { body, contentType, extraHeaders, {} });
}

void LocalServer::requireCredentials(const QString &path, const QByteArray &userAndPassword)
{
    m_pages[path].credentials = userAndPassword;
}

void LocalServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LocalServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString target
            = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
    const QString path = target.section(u'?', 0, 0);
    m_requests.append(target);
    m_lastRequests.insert(target, request);
    Q_EMIT requested(target);

    if (m_holding) {
        m_held.append({ socket, path, request });
        return;
    }
    answer(socket, path, request);
}

QByteArray LocalServer::lastHeader(const QString &target, const QByteArray &name) const
{
    const QByteArray request = m_lastRequests.value(target);
    const QByteArray head = request.left(request.indexOf("\r\n\r\n"));
    const QList<QByteArray> lines = head.split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

void LocalServer::release()
{
    m_holding = false;
    const auto held = std::exchange(m_held, {});
    for (const Held &request : held) {
        if (request.socket)
            answer(request.socket, request.path, request.request);
    }
}

void LocalServer::answer(QTcpSocket *socket, const QString &path, const QByteArray &request)
{
    QByteArray response;
    const auto page = m_pages.constFind(path);
    const bool signedIn = page != m_pages.cend()
            && (page->credentials.isEmpty()
                || request.contains(QByteArray("\r\nAuthorization: Basic "
                                               + page->credentials.toBase64() + "\r\n")));
    if (page != m_pages.cend() && !signedIn) {
        response = QByteArrayLiteral("HTTP/1.1 401 Unauthorized\r\n"
                                     "WWW-Authenticate: Basic realm=\"space\"\r\n"
                                     "Content-Type: text/html\r\nContent-Length: 24\r\n"
                                     "Connection: close\r\n\r\n<title>refused</title>no");
    } else if (page == m_pages.cend()) {
        response = QByteArrayLiteral("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n"
                                     "Content-Length: 9\r\nConnection: close\r\n\r\nnot found");
    } else {
        response = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: ") + page->contentType
                + QByteArrayLiteral("\r\nCache-Control: no-store\r\n") + page->extraHeaders
                + QByteArrayLiteral("Content-Length: ")
                + QByteArray::number(page->body.size())
                + QByteArrayLiteral("\r\nConnection: close\r\n\r\n") + page->body;
    }
    socket->write(response);
    socket->disconnectFromHost();
}
