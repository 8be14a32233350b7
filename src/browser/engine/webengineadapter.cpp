// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "webengineadapter.h"

#include "browser/dialogs/pagedialogs.h"
#include "browser/dialogs/safefilename.h"
#include "browser/page/enginepage.h"
#include "browser/page/engineview.h"
#include "browser/page/pageannouncer.h"
#include "browser/pagewindows/addressline.h"
#include "browser/pagewindows/pagewindow.h"
#include "common/windowsystem.h"
#include "engineprofile.h"
#include "enginestart.h"
#include "offlineinterceptor.h"
#include "zoomsteps.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <utility>

namespace {

QRect availableAreaFor(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

std::unique_ptr<BrowserEngine> createWebEngine()
{
    return std::make_unique<WebEngineAdapter>();
}

WebEngineAdapter::WebEngineAdapter() : m_closeDeadline(new QTimer(this))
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
    QObject::connect(m_profile, &QWebEngineProfile::downloadRequested, m_profile,
                     [this](QWebEngineDownloadRequest *download) { askWhereToSave(download); });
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
    auto *page = new EnginePage(m_profile, view);
    page->setSilent(m_silent);
    page->setOffline(m_interceptor != nullptr);
    page->setBaseZoom(m_zoomFactor);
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
    auto *openerPage = opener ? qobject_cast<EnginePage *>(opener->page()) : nullptr;
    // Only in the moment after a click, a key or a choice, and one window for each.
    if (!m_profile || !openerPage || !openerPage->userActions().takeForWindow())
        return nullptr;
    openerPage->endWindowMoment();
    const bool focusMayMove = openerPage->userActions().askedForWindowJustNow();
    const QRect available = availableAreaFor(opener->window());

    EngineView *window = makeView(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Typing goes on where the user was typing unless the user asked for the window. One the
    // user asked for takes the keyboard once it is named (see below).
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    if (!focusMayMove)
        window->giveActivationBackTo(opener->window(), 10000);
    window->setGeometry(placePageWindow(QRect(), available));
    auto *page = static_cast<EnginePage *>(window->page());
    new AddressLine(window);
    // Until its first address comes, a window shows a blank document of its opener's: its
    // caption names the opener's site, as the engine may make it the active window at once.
    const auto caption = [window, page, opener = openerPage->url()] {
        const QUrl origin = page->url().isEmpty() && page->documentOrigin().isEmpty()
                ? opener.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                : page->documentOrigin();
        window->setWindowTitle(
                pageWindowCaption(page->title(), page->shownAddress(), opener, origin));
    };
    QObject::connect(page, &QWebEnginePage::titleChanged, window, caption);
    QObject::connect(page, &EnginePage::shownAddressChanged, window, caption);
    caption();
    QObject::connect(page, &QWebEnginePage::windowCloseRequested, window, &QWidget::close);
    watchCloseAnswers(static_cast<EnginePage *>(page));
    QObject::connect(page, &QWebEnginePage::geometryChangeRequested, window,
                     [window, available](const QRect &geometry) {
                         window->setGeometry(placePageWindow(geometry, available));
                     });
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // WORKAROUND for Qt WebEngine before 6.8 (Chromium 102 in 6.4): the engine's new contents
    // for the window has its renderer's view made by the opener's renderer, so the browser never
    // computes its web preferences, and once the opener writes into the blank document
    // (document.write, body.innerHTML) of the shown window, the engine reads those missing
    // preferences and the whole program dies with SIGSEGV. A page that was started before it
    // adopts the contents keeps the preferences computed for its own first document and hands
    // them on to the adopted one; applying the settings again once it is adopted makes sure.
    page->runJavaScript(QStringLiteral("0"));
    QTimer::singleShot(0, page, [page] {
        QWebEngineSettings *pageSettings = page->settings();
        pageSettings->setAttribute(
                QWebEngineSettings::JavascriptCanOpenWindows,
                pageSettings->testAttribute(QWebEngineSettings::JavascriptCanOpenWindows));
    });
#endif
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    window->show();
    if (focusMayMove) {
        // The user asked for it: it comes to the front with the keyboard, and assistive
        // technology announces it as the active window, by its caption. Its first document is
        // blank, so that is once its caption names the site: its address has come, or the
        // blank one has been written; or after a moment whatever it is.
        auto activated = std::make_shared<bool>(false);
        const auto activate = [window, activated] {
            if (std::exchange(*activated, true))
                return;
            window->raise();
            // On Wayland the compositor decides which new window gets the keyboard, and Qt 6.4
            // only warns when asked for it.
            if (!onWayland())
                window->activateWindow();
            // Into the page, where its own focus (an autofocus field) takes the keys: Qt 6.8
            // leaves the focus of a window opened by a script on no widget.
            if (!window->focusWidget())
                window->setFocus(Qt::ActiveWindowFocusReason);
        };
        QObject::connect(page, &EnginePage::shownAddressChanged, window, [page, activate] {
            if (page->shownAddress() != QUrl(QStringLiteral("about:blank"))
                || !page->documentOrigin().isEmpty())
                activate();
        });
        QTimer::singleShot(UserActionClock::momentMs, window, activate);
    }
    return window;
}

void WebEngineAdapter::askWhereToSave(QWebEngineDownloadRequest *download)
{
    auto *page = qobject_cast<EnginePage *>(download->page());
    QWidget *view = page ? QWebEngineView::forPage(page) : nullptr;
    if (page && m_placeChosen.page == page && m_placeChosen.url == download->url()) {
        // Asked for again once the user chose where it goes.
        const QFileInfo target = std::exchange(m_placeChosen, {}).target;
        download->setDownloadDirectory(target.absolutePath());
        download->setDownloadFileName(target.fileName());
        download->accept();
        return;
    }
    // As for windows: only just after the user's click, activating key or choice, one for
    // each, and one question at a time.
    if (!view || !m_profile || m_askingWhereToSave || !page->userActions().takeForDownload()) {
        download->cancel();
        return;
    }
    const QString scheme = download->url().scheme();
    if (scheme != QLatin1String("blob") && scheme != QLatin1String("data")
        && scheme != QLatin1String("filesystem")) {
        // The engine writes what it receives into a temporary file while it waits for an answer:
        // a file from the network is given up now and asked for again once the user has chosen
        // a place, so nothing is written before that.
        const QUrl url = download->url();
        const QString name = download->downloadFileName();
        download->cancel();
        const QPointer<EnginePage> asking(page);
        QMetaObject::invokeMethod(
                view,
                [self = QPointer<WebEngineAdapter>(this), asking, url, name] {
                    QWidget *shown = self && asking ? QWebEngineView::forPage(asking) : nullptr;
                    if (!shown)
                        return;
                    const QString target = self->chooseSavePlace(name, shown);
                    if (target.isEmpty() || !self || !asking || !self->m_profile)
                        return;
                    self->m_placeChosen = { asking, url, QFileInfo(target) };
                    asking->download(url, QFileInfo(target).fileName());
                },
                Qt::QueuedConnection);
        return;
    }
    // What the page made itself is in memory already; the engine waits for the answer.
    const QPointer<QWebEngineDownloadRequest> alive(download);
    const QPointer<WebEngineAdapter> self(this);
    const QString target = chooseSavePlace(download->downloadFileName(), view);
    // The program may have ended while the user chose, and this engine with it.
    if (!alive || !self)
        return;
    if (target.isEmpty() || !m_profile) {
        download->cancel();
        return;
    }
    const QFileInfo chosen(target);
    download->setDownloadDirectory(chosen.absolutePath());
    download->setDownloadFileName(chosen.fileName());
    download->accept();
}

QString WebEngineAdapter::chooseSavePlace(const QString &fileName, QWidget *view)
{
    m_askingWhereToSave = true;
    // The name is the page's: as the engine hands it on, it may name another folder's file or
    // show its extension reversed.
    QFileDialog *dialog = makeSaveDialog(QStringLiteral("保存文件"), safeFileName(fileName),
                                         QString(), view->window());
    const QPointer<QFileDialog> answered(dialog);
    const QPointer<WebEngineAdapter> self(this);
    const bool accepted = runPageDialog(dialog, view) == QDialog::Accepted;
    if (!self)
        return {};
    m_askingWhereToSave = false;
    const QStringList chosen = answered ? answered->selectedFiles() : QStringList();
    return accepted && !chosen.isEmpty() ? chosen.first() : QString();
}

void WebEngineAdapter::setOffline(bool offline)
{
    if (!m_profile)
        return;
    QList<QPointer<EngineView>> views = m_windows;
    views.append(m_view);
    for (const QPointer<EngineView> &view : std::as_const(views)) {
        if (auto *page = view ? qobject_cast<EnginePage *>(view->page()) : nullptr)
            page->setOffline(offline);
    }
    // Every request of the pages passes an interceptor on the GUI thread: have one only when it
    // has something to do.
    if (offline && !m_interceptor) {
        m_interceptor = new OfflineInterceptor(m_profile);
        m_profile->setUrlRequestInterceptor(m_interceptor);
    } else if (!offline && m_interceptor) {
        m_profile->setUrlRequestInterceptor(nullptr);
        delete m_interceptor;
        m_interceptor = nullptr;
    }
}

void WebEngineAdapter::setSilent(bool silent)
{
    m_silent = silent;
    if (m_view)
        static_cast<EnginePage *>(m_view->page())->setSilent(silent);
}

void WebEngineAdapter::setTextSize(int level)
{
    m_zoomFactor = ZoomSteps::factorForLevel(level);
    if (m_view)
        static_cast<EnginePage *>(m_view->page())->setBaseZoom(m_zoomFactor);
}

void WebEngineAdapter::navigate(const QString &address)
{
    if (!m_view)
        return;
    static constexpr QLatin1StringView scriptScheme("javascript:");
    if (address.startsWith(scriptScheme, Qt::CaseInsensitive)) {
        // It is the user's choice from a menu, so what it does is the user's doing: a window it
        // opens, and a sound it starts. The engine runs a script address it is handed as a
        // browser runs a bookmarklet, in the page shown and with the page's user activation, which
        // a player needs to start its audio; runJavaScript() gives none. A script whose value is
        // a string would replace the page, and the user's login with it: it ends on void 0.
        static_cast<EnginePage *>(m_view->page())->noteUserAction(UserActionClock::Choice);
        const QString script = address.mid(scriptScheme.size()) + QStringLiteral("\n;void 0");
        const QByteArray encoded = "javascript:" + QUrl::toPercentEncoding(script);
        m_view->page()->load(QUrl::fromEncoded(encoded, QUrl::StrictMode));
        return;
    }
    m_view->page()->load(QUrl(address));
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
        page->setBaseZoom(m_zoomFactor);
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
    for (const QPointer<EngineView> &window : std::as_const(m_windows)) {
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
    QList<QPointer<EngineView>> views = std::exchange(m_windows, {});
    views.append(m_view);
    views.removeAll(nullptr);
    m_view.clear();
    QWebEngineProfile *profile = std::exchange(m_profile, nullptr);
    m_interceptor = nullptr;
    if (views.isEmpty() && !profile)
        return;

    const auto teardown = [views, profile] {
        // Pages must go before the profile they belong to.
        for (const QPointer<EngineView> &view : views)
            delete view.data();
        delete profile;
    };
    if (!pageDialogsRunning()) {
        teardown();
        return;
    }

    // A page is waiting in one of its dialogs, deep inside a call of the engine's: deleting the
    // page now would pull the engine's own state from under that call. The pages leave their
    // windows now; once the last dialog has returned, deleteLater() has them go as soon as that
    // call is back in the event loop, or as QApplication::exec() returns if the loop has ended.
    // Either way before the application goes and Qt Quick's scene graph with it: a page left
    // for the engine to release after that takes the program down as its view closes.
    // (aboutToQuit comes too early for this: Qt 6.8 sends it as soon as quit() is asked, before
    // the main window's children, this engine among them, have gone.)
    for (const QPointer<EngineView> &view : std::as_const(views)) {
        if (auto *page = qobject_cast<EnginePage *>(view->page()))
            page->setClosing();
        view->hide();
        view->setParent(nullptr);
    }
    auto *pending = new QObject;
    QObject::connect(pending, &QObject::destroyed, teardown);
    whenPageDialogsEnd([pending] { pending->deleteLater(); });
    rejectPageDialogs();
}
