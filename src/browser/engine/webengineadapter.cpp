// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "webengineadapter.h"

#include "browser/dialogs/pagedialogs.h"
#include "browser/downloads/downloadpolicy.h"
#include "browser/page/enginepage.h"
#include "browser/page/engineview.h"
#include "browser/page/pageannouncer.h"
#include "browser/pagewindows/pagewindows.h"
#include "engineprofile.h"
#include "engineteardown.h"
#include "enginestart.h"
#include "offlineinterceptor.h"
#include "zoomsteps.h"

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>
#include <utility>

std::unique_ptr<BrowserEngine> createWebEngine()
{
    return std::make_unique<WebEngineAdapter>();
}

WebEngineAdapter::WebEngineAdapter(const EngineOptions &options)
    : m_options(options),
      m_pageWindows([this] { return makeView(nullptr); },
                    [this](EnginePage *page) { watchCloseAnswers(page); }),
      m_closeDeadline(new QTimer(this))
{
    m_closeDeadline->setSingleShot(true);
    m_closeDeadline->setInterval(closeAnswerMs);
    // A page that has not answered in time lets go.
    connect(m_closeDeadline, &QTimer::timeout, this, &WebEngineAdapter::askNextPage);
}

WebEngineAdapter::~WebEngineAdapter()
{
    release();
}

bool WebEngineAdapter::createView(QWidget *host, const QRect &rect)
{
    if (!host || m_view || !helperProcessFound())
        return false;
    m_profile = makeProgramProfile();
    if (!m_profile)
        return false;
    if (m_options.offline) {
        // Every request of the pages passes it on the GUI thread: there only when it has
        // something to do.
        m_interceptor = new OfflineInterceptor(m_profile);
        m_profile->setUrlRequestInterceptor(m_interceptor);
    }
    m_downloads = new DownloadPolicy(m_profile);
    m_view = makeView(host);
    auto *page = static_cast<EnginePage *>(m_view->page());
    reportFrom(page);
    watchCloseAnswers(page);
    m_view->setGeometry(rect);
    m_view->show();
    return true;
}

EngineView *WebEngineAdapter::makeView(QWidget *parent)
{
    auto *view = new EngineView(parent);
    auto *page = new EnginePage(m_profile, m_options, view);
    page->setBaseZoom(ZoomSteps::factorForLevel(m_options.fontSize));
    view->setPage(page);
    new PageAnnouncer(view);
    view->setWindowOpener([this](EngineView *opener) { return openWindow(opener); });
    return view;
}

void WebEngineAdapter::reportFrom(EnginePage *page)
{
    QObject::connect(page, &EnginePage::shownAddressChanged, this, [this, page] {
        emit addressChanged(page->shownAddress(), page->documentOrigin());
    });
    QObject::connect(page, &QWebEnginePage::linkHovered, this,
                     [this](const QString &link) { emit linkHovered(QUrl(link)); });
    QObject::connect(page, &QWebEnginePage::loadingChanged, this,
                     [this](const QWebEngineLoadingInfo &info) {
                         if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                             m_loading = info.url();
                             emit loadProgress(m_loading, 0);
                         } else if (!m_loading.isEmpty()) {
                             emit loadProgress(std::exchange(m_loading, QUrl()), 100);
                         }
                     });
    QObject::connect(page, &EnginePage::drawableChanged, this, &BrowserEngine::drawableChanged);
    QObject::connect(page, &QWebEnginePage::loadProgress, this, [this](int percent) {
        if (!m_loading.isEmpty() && percent < 100)
            emit loadProgress(m_loading, percent);
    });
}

QWebEngineView *WebEngineAdapter::openWindow(EngineView *opener)
{
    return m_profile ? m_pageWindows.open(opener) : nullptr;
}

void WebEngineAdapter::navigate(const QUrl &address)
{
    if (m_view)
        m_view->page()->load(address);
}

void WebEngineAdapter::runChoice(const QString &script)
{
    if (!m_view)
        return;
    // It is the user's choice from a menu, so what it does is the user's doing: a window it
    // opens, and a sound it starts. The engine runs a script address it is handed as a browser
    // runs a bookmarklet, in the page shown and with the page's user activation, which a player
    // needs to start its audio; runJavaScript() gives none. A script whose value is a string
    // would replace the page, and the user's login with it: it ends on void 0.
    static_cast<EnginePage *>(m_view->page())->noteUserAction(UserActionClock::Choice);
    const QByteArray encoded =
            "javascript:" + QUrl::toPercentEncoding(script + QStringLiteral("\n;void 0"));
    m_view->page()->load(QUrl::fromEncoded(encoded, QUrl::StrictMode));
}

void WebEngineAdapter::fitView(const QRect &rect)
{
    if (m_view)
        m_view->setGeometry(rect);
}

void WebEngineAdapter::focusView()
{
    if (m_view)
        m_view->setFocus(Qt::OtherFocusReason);
}

void WebEngineAdapter::run(Command command)
{
    if (!m_view)
        return;
    auto *page = static_cast<EnginePage *>(m_view->page());
    switch (command) {
    case Command::Reload:
        page->triggerAction(QWebEnginePage::Reload);
        break;
    case Command::Back:
        page->triggerAction(QWebEnginePage::Back);
        break;
    case Command::Forward:
        page->triggerAction(QWebEnginePage::Forward);
        break;
    case Command::ZoomIn:
        page->setZoomFactor(ZoomSteps::next(page->zoomFactor(), 1));
        break;
    case Command::ZoomOut:
        page->setZoomFactor(ZoomSteps::next(page->zoomFactor(), -1));
        break;
    case Command::ZoomReset:
        page->setBaseZoom(ZoomSteps::factorForLevel(m_options.fontSize));
        break;
    }
}

void WebEngineAdapter::requestClose()
{
    // Over a page's dialog (its leave question among them: the user closes once more), the window
    // goes at once, as it did before a page could be asked: a page that keeps its renderer in a
    // dialog cannot answer.
    if (!m_view || pageDialogsRunning()) {
        m_closeAsked = true;
        QMetaObject::invokeMethod(
                this, [this] { endCloseRequest(true); }, Qt::QueuedConnection);
        return;
    }
    if (m_closeAsked)
        return;
    m_closeAsked = true;
    // The panel's page first, then those of the windows it opened, which go with the program:
    // one question at a time, as a browser asks the tabs of a window it closes.
    m_pagesToAsk = { static_cast<EnginePage *>(m_view->page()) };
    for (const QPointer<EngineView> &window : m_pageWindows.windows()) {
        if (window && window->isVisible())
            m_pagesToAsk.append(static_cast<EnginePage *>(window->page()));
    }
    askNextPage();
}

void WebEngineAdapter::askNextPage()
{
    if (!m_closeAsked)
        return;
    while (!m_pagesToAsk.isEmpty()) {
        m_pageAsked = m_pagesToAsk.takeFirst();
        if (!m_pageAsked)
            continue;
        m_closeDeadline->start();
        // The engine runs the page's beforeunload handler, and shows its question only where the
        // user has acted in the page (Chromium's sticky user activation); without a handler, or
        // with the renderer gone, it answers at once with windowCloseRequested. Qt WebEngine 6.4
        // and 6.8 alike say nothing when the user stays: leaveQuestionAnswered() tells that.
        m_pageAsked->triggerAction(QWebEnginePage::RequestClose);
        return;
    }
    endCloseRequest(true);
}

void WebEngineAdapter::watchCloseAnswers(EnginePage *page)
{
    const QPointer<EnginePage> watched(page);
    // A page's own window.close() does not end the program: the window is the user's. (A window
    // of the page's closes itself then, as it did before.)
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this, watched] {
        // Out of the engine's call first: the next page is asked from the event loop.
        if (m_closeAsked && watched && watched == m_pageAsked)
            QMetaObject::invokeMethod(this, &WebEngineAdapter::askNextPage, Qt::QueuedConnection);
    });
    connect(page, &EnginePage::leaveQuestionAsked, this, [this, watched] {
        if (m_closeAsked && watched == m_pageAsked)
            m_closeDeadline->stop();
    });
    connect(page, &EnginePage::leaveQuestionAnswered, this, [this, watched](bool leave) {
        if (!m_closeAsked || watched != m_pageAsked)
            return;
        if (leave)
            m_closeDeadline->start();
        else
            endCloseRequest(false);
    });
}

void WebEngineAdapter::endCloseRequest(bool agreed)
{
    if (!std::exchange(m_closeAsked, false))
        return;
    m_pagesToAsk.clear();
    m_pageAsked.clear();
    m_closeDeadline->stop();
    if (agreed)
        emit closeAgreed();
    else
        emit closeRefused();
}

void WebEngineAdapter::reloadLostPage()
{
    if (m_view)
        static_cast<EnginePage *>(m_view->page())->reloadLostPage();
}

void WebEngineAdapter::release()
{
    m_closeAsked = false;
    m_pagesToAsk.clear();
    m_pageAsked.clear();
    m_closeDeadline->stop();
    QList<QPointer<EngineView>> views = m_pageWindows.take();
    views.append(m_view);
    views.removeAll(nullptr);
    m_view.clear();
    QWebEngineProfile *profile = std::exchange(m_profile, nullptr);
    m_interceptor = nullptr;
    if (m_downloads)
        std::exchange(m_downloads, nullptr)->end();
    if (views.isEmpty() && !profile)
        return;

    tearDownEngine(views, profile);
}
