// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef WEBENGINEADAPTER_H
#define WEBENGINEADAPTER_H

#include "browser/browserengine.h"
#include "browser/engineoptions.h"
#include "browser/pagewindows/pagewindows.h"

#include <QList>
#include <QPointer>
#include <QUrl>

QT_BEGIN_NAMESPACE
class QWebEngineProfile;
class QTimer;
class QWebEngineView;
QT_END_NAMESPACE

class DownloadPolicy;
class EnginePage;
class EngineView;
class OfflineInterceptor;

// The browser engine on Qt WebEngine. Its profile is off the record, so the program leaves no
// cookies, cache or history behind, and the windows a page opens share it, so a login carries over.
class WebEngineAdapter : public BrowserEngine
{
public:
    explicit WebEngineAdapter(const EngineOptions &options = {});
    ~WebEngineAdapter() override;

    bool createView(QWidget *host, const QRect &rect) override;
    void navigate(const QUrl &address) override;
    void runChoice(const QString &script) override;
    void fitView(const QRect &rect) override;
    void focusView() override;
    void run(Command command) override;
    void reloadLostPage() override;
    void release() override;
    void requestClose() override;

    // How long a page has to answer whether it may go, before it goes all the same (its renderer
    // hung, gone, or never started); a question it shows stops the clock.
    static constexpr int closeAnswerMs = 1000;

private:
    EngineView *makeView(QWidget *parent);
    void reportFrom(EnginePage *page);
    QWebEngineView *openWindow(EngineView *opener);
    // Asks the next page whether it may go; once none is left, the close is agreed.
    void askNextPage();
    // The page's answers: its close, its leave question, and how the user answered it.
    void watchCloseAnswers(EnginePage *page);
    // The end of a request to close: no answer is awaited any more.
    void endCloseRequest(bool agreed);

    EngineOptions m_options;
    QWebEngineProfile *m_profile = nullptr;
    OfflineInterceptor *m_interceptor = nullptr;
    QPointer<EngineView> m_view;
    PageWindows m_pageWindows;
    // Whether and where a page's downloads go.
    DownloadPolicy *m_downloads = nullptr;
    QUrl m_loading;
    // A close is asked for and the pages have not all answered yet: the one asked now, and
    // those after it.
    bool m_closeAsked = false;
    QPointer<EnginePage> m_pageAsked;
    QList<QPointer<EnginePage>> m_pagesToAsk;
    QTimer *m_closeDeadline = nullptr;
};

#endif // WEBENGINEADAPTER_H
