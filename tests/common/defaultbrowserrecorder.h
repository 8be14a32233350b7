// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef DEFAULTBROWSERRECORDER_H
#define DEFAULTBROWSERRECORDER_H

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Stands in for the desktop's default browser while it lives: every address the program hands
// to QDesktopServices::openUrl is recorded instead of opened. Other schemes than the web's can
// be recorded too (mailto, for the desktop's mail program).
class DefaultBrowserRecorder : public QObject
{
    Q_OBJECT

public:
    explicit DefaultBrowserRecorder(QObject *parent = nullptr);
    explicit DefaultBrowserRecorder(const QStringList &schemes, QObject *parent = nullptr);
    ~DefaultBrowserRecorder() override;

    QList<QUrl> opened() const { return m_opened; }
    void clear() { m_opened.clear(); }

public Q_SLOTS:
    void open(const QUrl &url);

private:
    QStringList m_schemes;
    QList<QUrl> m_opened;
};

#endif // DEFAULTBROWSERRECORDER_H
