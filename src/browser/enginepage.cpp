// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "enginepage.h"

#include <QMetaObject>

EnginePage::EnginePage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int) {
                onRenderProcessTerminated(status);
            });
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            m_recovering = false;
    });
}

void EnginePage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (!m_silent)
        QWebEnginePage::javaScriptAlert(securityOrigin, msg);
}

bool EnginePage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    return !m_silent && QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool EnginePage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                                  const QString &defaultValue, QString *result)
{
    return !m_silent && QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

void EnginePage::onRenderProcessTerminated(RenderProcessTerminationStatus status)
{
    // A page that takes its renderer down again before it has loaded would be reloaded for ever:
    // it is brought back once, and again only after it has loaded.
    if (status == NormalTerminationStatus || m_recovering)
        return;
    m_recovering = true;
    // The engine is still inside its crash handling here; reload once it has finished.
    QMetaObject::invokeMethod(
            this, [this] { triggerAction(QWebEnginePage::Reload); }, Qt::QueuedConnection);
}
