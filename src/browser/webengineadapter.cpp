// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "webengineadapter.h"

#include "enginepage.h"
#include "engineview.h"
#include "offlineinterceptor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRect>
#include <QWebEngineProfile>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <array>

namespace {

// Qt WebEngine ends the whole process when it cannot find its helper process. Looking where it
// will look, first, turns a broken installation into an engine that cannot be created.
//
// Qt has no public call for the helper's path, so this is Qt's own search, as subProcessPath()
// in qtwebengine's src/core/web_engine_library_info.cpp does it in 6.4 and in 6.8 alike:
// QTWEBENGINEPROCESS_PATH alone when it is set; otherwise LibraryExecutablesPath, then
// BinariesPath (the Qt installer's layout on Windows), then the program's own folder. A macOS
// framework build keeps the helper inside the framework bundle, where the engine always finds it.
bool helperProcessFound()
{
#if defined(Q_OS_DARWIN) && defined(QT_MAC_FRAMEWORK_BUILD)
    return true;
#else
    const QString fromEnvironment = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!fromEnvironment.isEmpty())
        return QFileInfo::exists(fromEnvironment);

#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // The name Qt was built with, a debug postfix included.
    const QStringList names { QString::fromLatin1(qWebEngineProcessName()) };
#elif defined(Q_OS_WIN)
    // Before 6.6 Qt does not say; a debug-and-release build adds its postfix "d" in Debug.
    const QStringList names { QStringLiteral("QtWebEngineProcess"),
                              QStringLiteral("QtWebEngineProcessd") };
#else
    const QStringList names { QStringLiteral("QtWebEngineProcess") };
#endif
#if defined(Q_OS_WIN)
    const QString suffix = QStringLiteral(".exe");
#else
    const QString suffix;
#endif
    const QStringList folders { QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath),
                                QLibraryInfo::path(QLibraryInfo::BinariesPath),
                                QCoreApplication::applicationDirPath() };
    for (const QString &folder : folders) {
        for (const QString &name : names) {
            if (QFileInfo::exists(folder + u'/' + name + suffix))
                return true;
        }
    }
    return false;
#endif
}

} // namespace

std::unique_ptr<BrowserEngine> createWebEngine()
{
    return std::make_unique<WebEngineAdapter>();
}

WebEngineAdapter::WebEngineAdapter() = default;

WebEngineAdapter::~WebEngineAdapter()
{
    release();
}

qreal WebEngineAdapter::zoomFactorForLevel(int level)
{
    // Level 2 is the page's own size; the steps follow the usual browser text sizes.
    static constexpr std::array<qreal, 5> factors { 0.75, 0.9, 1.0, 1.2, 1.5 };
    return factors[size_t(qBound(0, level, int(factors.size()) - 1))];
}

bool WebEngineAdapter::createView(QWidget *host, const QRect &rect)
{
    if (!host || m_view || !helperProcessFound())
        return false;
    // No storage name: off the record, nothing is written to disk.
    m_profile = new QWebEngineProfile;
    m_view = makeView(host);
    m_view->setGeometry(rect);
    m_view->show();
    return true;
}

EngineView *WebEngineAdapter::makeView(QWidget *parent)
{
    auto *view = new EngineView(parent);
    auto *page = new EnginePage(m_profile, view);
    page->setSilent(m_silent);
    page->setZoomFactor(m_zoomFactor);
    view->setPage(page);
    view->setWindowOpener([this] { return openWindow(); });
    return view;
}

QWebEngineView *WebEngineAdapter::openWindow()
{
    if (!m_profile)
        return nullptr;
    EngineView *window = makeView(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(1024, 768);
    QWebEnginePage *page = window->page();
    QObject::connect(page, &QWebEnginePage::windowCloseRequested, window, &QWidget::close);
    QObject::connect(page, &QWebEnginePage::titleChanged, window, &QWidget::setWindowTitle);
    QObject::connect(page, &QWebEnginePage::geometryChangeRequested, window,
                     [window](const QRect &geometry) {
                         if (!geometry.isEmpty())
                             window->setGeometry(geometry);
                     });
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    window->show();
    return window;
}

void WebEngineAdapter::setOffline(bool offline)
{
    if (!m_profile)
        return;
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
    m_zoomFactor = zoomFactorForLevel(level);
    if (m_view)
        m_view->page()->setZoomFactor(m_zoomFactor);
}

void WebEngineAdapter::navigate(const QString &address)
{
    if (!m_view)
        return;
    static constexpr QLatin1StringView scriptScheme("javascript:");
    if (address.startsWith(scriptScheme, Qt::CaseInsensitive)) {
        // Run in the page shown rather than loaded as an address: as a navigation, a script whose
        // value is a string would replace the page, and the user's login with it.
        m_view->page()->runJavaScript(address.mid(scriptScheme.size()));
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

void WebEngineAdapter::release()
{
    // Pages must go before the profile they belong to.
    for (const QPointer<EngineView> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    delete m_view.data();
    delete m_profile;
    m_profile = nullptr;
    m_interceptor = nullptr;
}
