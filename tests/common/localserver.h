// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef LOCALSERVER_H
#define LOCALSERVER_H

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QUrl>

QT_BEGIN_NAMESPACE
class QHostAddress;
class QTcpServer;
class QTcpSocket;
QT_END_NAMESPACE

// A small HTTP server on 127.0.0.1 for the pages the tests load: GET only, one request per
// connection. Unknown paths answer 404.
class LocalServer : public QObject
{
    Q_OBJECT

public:
    // port 0: any free port
    explicit LocalServer(quint16 port = 0, QObject *parent = nullptr);
    // On another loopback address (127.0.0.2 is another site to the engine, as a cross-site ad
    // would be).
    explicit LocalServer(const QHostAddress &address, quint16 port = 0, QObject *parent = nullptr);

    bool isListening() const;
    quint16 port() const;
    QUrl url(const QString &path) const;

    void addPage(const QString &path, const QByteArray &body,
                 const QByteArray &contentType = QByteArrayLiteral("text/html; charset=utf-8"),
                 const QByteArray &extraHeaders = QByteArray());
    // The page at path then answers 401 with a Basic challenge unless the request carries
    // "user:password".
    void requireCredentials(const QString &path, const QByteArray &userAndPassword);
    // While held, requests are taken and recorded but not answered; release() answers them.
    void hold() { m_holding = true; }
    void release();

    // Paths requested so far, in order.
    QStringList requests() const { return m_requests; }
    // The value of a header in the last request for target (path and query); empty when the
    // request had none.
    QByteArray lastHeader(const QString &target, const QByteArray &name) const;

Q_SIGNALS:
    void requested(const QString &path);

private:
    struct Page
    {
        QByteArray body;
        QByteArray contentType;
        QByteArray extraHeaders;
        QByteArray credentials;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QString &path, const QByteArray &request);

    QTcpServer *m_server = nullptr;
    QHash<QString, Page> m_pages;
    QStringList m_requests;
    QHash<QString, QByteArray> m_lastRequests;
    bool m_holding = false;
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QString path;
        QByteArray request;
    };
    QList<Held> m_held;
};

#endif // LOCALSERVER_H
