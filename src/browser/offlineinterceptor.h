#ifndef OFFLINEINTERCEPTOR_H
#define OFFLINEINTERCEPTOR_H

#include <QWebEngineUrlRequestInterceptor>

// Qt WebEngine has no cache-only mode, so offline is the nearest it can do: no request of the
// pages leaves the machine.
class OfflineInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit OfflineInterceptor(QObject *parent = nullptr);

    void setOffline(bool offline) { m_offline = offline; }
    bool isOffline() const { return m_offline; }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    bool m_offline = false;
};

#endif // OFFLINEINTERCEPTOR_H
