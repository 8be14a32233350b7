// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ENGINEPAGE_H
#define ENGINEPAGE_H

#include <QWebEnginePage>

QT_BEGIN_NAMESPACE
class QWebEngineProfile;
QT_END_NAMESPACE

// A page of the program's profile. Silent keeps the page's own alert, confirm and prompt boxes
// from showing; a renderer that dies brings the page back instead of leaving it blank, since the
// program has no address bar or reload button to recover with.
class EnginePage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit EnginePage(QWebEngineProfile *profile, QObject *parent = nullptr);

    void setSilent(bool silent) { m_silent = silent; }

protected:
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                          const QString &defaultValue, QString *result) override;

private:
    void onRenderProcessTerminated(RenderProcessTerminationStatus status);

    bool m_silent = false;
    bool m_recovering = false;
};

#endif // ENGINEPAGE_H
