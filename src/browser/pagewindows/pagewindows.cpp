// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pagewindows.h"

#include "addressline.h"
#include "browser/page/enginepage.h"
#include "browser/page/engineview.h"
#include "common/windowsystem.h"
#include "pagewindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWebEngineSettings>

#include <memory>
#include <utility>

PageWindows::PageWindows(std::function<EngineView *()> makeView,
                         std::function<void(EnginePage *)> adopted)
    : m_makeView(std::move(makeView)), m_adopted(std::move(adopted))
{
}

QList<QPointer<EngineView>> PageWindows::windows() const
{
    QList<QPointer<EngineView>> windows = m_windows;
    windows.removeAll(nullptr);
    return windows;
}

namespace {

QRect availableAreaFor(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

QWebEngineView *PageWindows::open(EngineView *opener)
{
    auto *openerPage = opener ? qobject_cast<EnginePage *>(opener->page()) : nullptr;
    // Only in the moment after a click, a key or a choice, and one window for each.
    if (!openerPage || !openerPage->userActions().takeForWindow())
        return nullptr;
    openerPage->endWindowMoment();
    const bool focusMayMove = openerPage->userActions().askedForWindowJustNow();
    const QRect available = availableAreaFor(opener->window());

    EngineView *window = m_makeView();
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
    m_adopted(page);
    QObject::connect(page, &QWebEnginePage::geometryChangeRequested, window,
                     [window, available](const QRect &geometry) {
                         window->setGeometry(placePageWindow(geometry, available));
                     });
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // WORKAROUND for Qt before 6.8 (Qt WebEngine 6.4's Chromium 102; no Qt bug found, gone with
    // the Chromium of 6.8): the engine's new contents for the window has its renderer's view
    // made by the opener's renderer, so the browser never computes its web preferences, and once
    // the opener writes into the blank document (document.write, body.innerHTML) of the shown
    // window, the engine reads those missing preferences and the whole program dies with SIGSEGV. A page that was started before it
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
