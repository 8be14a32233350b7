// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "enginepage.h"

#include "common/environment.h"
#include "browser/dialogs/credentialsdialog.h"
#include "browser/policies/errorpages.h"
#include "browser/policies/handlername.h"
#include "browser/policies/otherprograms.h"
#include "browser/dialogs/javascriptdialog.h"
#include "browser/dialogs/openelsewhere.h"
#include "browser/dialogs/pagedialogs.h"
#include "browser/dialogs/uploadfilters.h"
#include "browser/dialogs/safefilename.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
#include <QWebEngineDesktopMediaRequest>
#endif
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif

#include <utility>

// A page can write to its console as fast as it likes, and desktop sessions keep a program's
// standard error on disk: its messages go out at debug and info level, which this category leaves
// off unless the logging rules turn them on.
Q_LOGGING_CATEGORY(pageConsole, "marovine.page.console", QtWarningMsg)

namespace {

QString originText(const QUrl &origin)
{
    return origin.host().isEmpty() ? origin.toString() : origin.host();
}

} // namespace

EnginePage::EnginePage(QWebEngineProfile *profile, const EngineOptions &options, QObject *parent)
    : QWebEnginePage(profile, parent),
      m_silent(options.silent),
      m_offline(options.offline),
      m_recovery(options.steadyAfterMs)
{
    m_clock.start();
    m_choiceMoment.setSingleShot(true);
    m_choiceMoment.setInterval(UserActionClock::momentMs);
    connect(&m_choiceMoment, &QTimer::timeout, this, &EnginePage::endWindowMoment);
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int) {
                // Whatever the engine calls it: a renderer that cannot be started is reported with
                // a status of no name, and one killed while the zygote has gone as a normal end.
                if (!m_closing)
                    m_rendererCheck.start();
                onRenderProcessTerminated(status);
            });
    m_rendererCheck.setSingleShot(true);
    m_rendererCheck.setInterval(rendererGraceMs);
    connect(&m_rendererCheck, &QTimer::timeout, this, [this] {
        if (renderProcessPid() <= 0 && !m_closing)
            setDrawable(false);
    });
    // The engine keeps a zoom for the next page of the same site, which the user never asked
    // for: each new page starts at the text size's factor.
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            setZoomFactor(m_baseZoom);
    });
    connect(this, &QWebEnginePage::urlChanged, this, [this] {
        if (isLoading())
            setZoomFactor(m_baseZoom);
    });
    connect(this, &QWebEnginePage::urlChanged, this, &EnginePage::onUrlChanged);
    // A window's first document has no address to change: it is known once it has been written.
    connect(this, &QWebEnginePage::titleChanged, this, &EnginePage::askDocumentOrigin);
    connect(this, &QWebEnginePage::loadFinished, this, &EnginePage::askDocumentOrigin);
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok && renderProcessPid() > 0)
            setDrawable(true);
        if (ok)
            m_recovery.loaded(m_clock.elapsed());
    });

    // The engine's own error pages are in English whatever the desktop's language.
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(this, &QWebEnginePage::loadingChanged, this, &EnginePage::onLoadingChanged);

    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator) {
                askForCredentials(url, authenticator, QString());
            });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator, const QString &proxy) {
                askForCredentials(url, authenticator, proxy);
            });

    // Refused at once, so that the page's promise settles instead of waiting for ever.
    // WORKAROUND for Qt before 6.8 (QWebEnginePermission came in 6.8.0, qtwebengine 00d7de830,
    // and featurePermissionRequested is deprecated since): the older signal.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    connect(this, &QWebEnginePage::permissionRequested, this,
            [](QWebEnginePermission permission) { permission.deny(); });
#else
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
#endif
    // WORKAROUND for Qt before 6.7 (desktopMediaRequested came in 6.7.0, qtwebengine de57e1b0b):
    // before it, screen capture comes as the DesktopVideoCapture feature, refused above.
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    connect(this, &QWebEnginePage::desktopMediaRequested, this,
            [](const QWebEngineDesktopMediaRequest &request) { request.cancel(); });
#endif
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    // The engine can crash at exit once a page has been granted access to files of the user's
    // (and a page has no business with them here).
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
}

void EnginePage::setBaseZoom(qreal factor)
{
    m_baseZoom = factor;
    setZoomFactor(factor);
}

QWidget *EnginePage::view() const
{
    return QWebEngineView::forPage(this);
}

void EnginePage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    runDialog(JavaScriptDialog::Alert, securityOrigin, msg, QString(), nullptr);
}

bool EnginePage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // The leave-page question comes here too, in the engine's English.
    static const QString leaving = QCoreApplication::translate(
            "QWebEnginePage",
            "Are you sure you want to leave this page? Changes that you made may not be saved.");
    if (msg != leaving)
        return runDialog(JavaScriptDialog::Confirm, securityOrigin, msg, QString(), nullptr);
    // A page that may ask no more lets the user go where the user was going.
    if (m_repeats.stopped(securityOrigin.toString())) {
        emit leaveQuestionAnswered(!m_closing);
        return !m_closing;
    }
    const QPointer<EnginePage> alive(this);
    emit leaveQuestionAsked();
    const bool leave = runDialog(JavaScriptDialog::Confirm, securityOrigin,
                                 QStringLiteral("要离开此页吗？您所做的更改可能不会保存。"),
                                 QString(), nullptr);
    if (alive)
        emit leaveQuestionAnswered(leave);
    return leave;
}

bool EnginePage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                                  const QString &defaultValue, QString *result)
{
    return runDialog(JavaScriptDialog::Prompt, securityOrigin, msg, defaultValue, result);
}

bool EnginePage::runDialog(int kind, const QUrl &securityOrigin, const QString &msg,
                           const QString &defaultValue, QString *result)
{
    const QString origin = securityOrigin.toString();
    QWidget *page = view();
    if (m_silent || m_closing || !page || m_repeats.stopped(origin))
        return false;

    auto *dialog = new JavaScriptDialog(JavaScriptDialog::Kind(kind), originText(securityOrigin),
                                        msg, page->window());
    dialog->setInput(defaultValue);
    if (m_repeats.note(m_clock.elapsed()))
        dialog->offerToSuppress();

    // The page may be gone when the dialog returns: nothing of it is touched before it is known.
    const QPointer<EnginePage> alive(this);
    const QPointer<JavaScriptDialog> answered(dialog);
    const bool accepted = runPageDialog(dialog, page) == QDialog::Accepted;
    if (!alive)
        return false;
    if (answered) {
        if (answered->suppressChosen())
            m_repeats.stop(origin);
        if (accepted && result)
            *result = answered->input();
    }
    return accepted && !m_closing;
}

void EnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                          const QString &message, int lineNumber,
                                          const QString &sourceID)
{
    if (level == InfoMessageLevel)
        qCDebug(pageConsole, "%ls:%d: %ls", qUtf16Printable(sourceID), lineNumber,
                qUtf16Printable(message));
    else
        qCInfo(pageConsole, "%ls:%d: %ls", qUtf16Printable(sourceID), lineNumber,
               qUtf16Printable(message));
}

bool EnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!engineHandlesScheme(url.scheme())) {
        // Another program would open it: only when the user clicked, and only after asking. The
        // question waits until the engine is out of this call.
        // One question for one address at a time: the engine may hand the same click over twice.
        if (m_actions.activatedJustNow() && !m_closing && !m_askingToOpen.contains(url)) {
            m_askingToOpen.append(url);
            findHandlerName(url.scheme(), this, [this, url](const QString &name) {
                askToOpenElsewhere(url, name);
                m_askingToOpen.removeAll(url);
            });
        }
        return false;
    }
    if (isMainFrame && url.scheme() != QLatin1String("data")
        && url.scheme() != QLatin1String("javascript")) {
        // A site the user may not sign in to again is that site only.
        if (url.host() != m_mainFrameTarget.host())
            m_repeats.allow(RepeatGuard::signIn());
        m_mainFrameTarget = url.adjusted(QUrl::RemoveFragment);
        // Where the user goes next starts a fresh count; where the page goes by itself does not,
        // or a page could go round for ever by moving on after each death.
        m_recovery.navigated(m_actions.activatedJustNow());
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void EnginePage::askToOpenElsewhere(const QUrl &url, const QString &handler)
{
    QWidget *page = view();
    if (!page || m_closing)
        return;
    if (confirmOpenElsewhere(url, handler, page))
        openForTheUser(url);
}

void EnginePage::askForCredentials(const QUrl &url, QAuthenticator *authenticator,
                                   const QString &proxy)
{
    QWidget *page = view();
    // Only the page the user sees asks: its own address, or the same site just after the
    // user's action. An ad's frame of another site, or one that asks by itself, gets nothing.
    const bool forThePage = url.adjusted(QUrl::RemoveFragment) == m_mainFrameTarget
            || (m_actions.activatedJustNow() && url.host() == this->url().host());
    if (!page || m_closing || m_repeats.stopped(RepeatGuard::signIn()) || (proxy.isEmpty() && !forThePage)) {
        *authenticator = QAuthenticator();
        return;
    }
    auto *dialog = new CredentialsDialog(proxy.isEmpty() ? url.host() : proxy,
                                         authenticator->realm(), !proxy.isEmpty(),
                                         page->window());
    if (m_repeats.note(m_clock.elapsed()))
        dialog->offerToSuppress();
    const QPointer<EnginePage> alive(this);
    const QPointer<CredentialsDialog> answered(dialog);
    const bool accepted = runPageDialog(dialog, page) == QDialog::Accepted;
    if (alive && answered && answered->suppressChosen())
        m_repeats.stop(RepeatGuard::signIn());
    if (accepted && answered && alive && !m_closing) {
        authenticator->setUser(answered->user());
        authenticator->setPassword(answered->password());
    } else {
        // A null authenticator stops the request instead of trying again without a name.
        *authenticator = QAuthenticator();
    }
}

QStringList EnginePage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                    const QStringList &acceptedMimeTypes)
{
    // A save picker would let the page write where it likes, and its grant takes the engine
    // down at exit; choosing files to upload stays.
    Q_UNUSED(oldFiles);
    QWidget *page = view();
    if (mode == FileSelectSave || m_closing || !page)
        return {};
    const QFileDialog::FileMode fileMode = mode == FileSelectOpenMultiple
            ? QFileDialog::ExistingFiles
            : mode == FileSelectUploadFolder ? QFileDialog::Directory : QFileDialog::ExistingFile;
    QFileDialog *dialog = makeUploadDialog(fileMode, uploadFilters(acceptedMimeTypes),
                                           page->window());
    const QPointer<EnginePage> alive(this);
    const QPointer<QFileDialog> answered(dialog);
    if (runPageDialog(dialog, page) != QDialog::Accepted || !answered || !alive || m_closing)
        return {};
    return answered->selectedFiles();
}

void EnginePage::noteUserAction(UserActionClock::Kind kind)
{
    m_actions.note(kind);
    // The engine lets a page open windows only just after a click or a key of its own seeing,
    // and refuses every other try before it makes a page for it. A choice's script runs
    // without that mark, so for its moment the engine lets the page try, and the program's
    // own rule decides.
    if (kind == UserActionClock::Choice) {
        settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        m_choiceMoment.start();
    }
}

void EnginePage::endWindowMoment()
{
    m_choiceMoment.stop();
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
}

void EnginePage::triggerAction(WebAction action, bool checked)
{
    // The engine's own way of saving creates the download folder before it asks anything.
    if (action == SavePage) {
        savePage();
        return;
    }
    // Chosen from the page's context menu, which may stay open longer than the moment of the
    // click that opened it.
    if (action == DownloadLinkToDisk || action == DownloadImageToDisk
        || action == DownloadMediaToDisk)
        m_actions.note(UserActionClock::Click);
    QWebEnginePage::triggerAction(action, checked);
}

void EnginePage::savePage()
{
    QWidget *page = view();
    if (!page || m_closing)
        return;
    const QString shownTitle = title().simplified();
    const QString name =
            safeFileName(shownTitle.isEmpty() ? QStringLiteral("网页") : shownTitle);
    QFileDialog *dialog = makeSaveDialog(QStringLiteral("保存网页"), name + QStringLiteral(".html"),
                                         QStringLiteral("网页 (*.html *.htm)"), page->window());
    const QPointer<EnginePage> alive(this);
    const QPointer<QFileDialog> answered(dialog);
    if (runPageDialog(dialog, page) != QDialog::Accepted || !answered || !alive || m_closing)
        return;
    const QStringList chosen = answered->selectedFiles();
    if (chosen.isEmpty())
        return;
    const QString path = chosen.first();
    toHtml([path](const QString &html) {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(html.toUtf8());
            file.commit();
        }
    });
}

void EnginePage::onRenderProcessTerminated(RenderProcessTerminationStatus status)
{
    if (status == NormalTerminationStatus || m_closing)
        return;
    // The address to bring back: the one a reload under way was for.
    const QUrl address = m_recovery.reloading() ? m_recoveringUrl : url();
    switch (m_recovery.died(m_clock.elapsed())) {
    case RendererRecovery::Step::Nothing:
        break;
    case RendererRecovery::Step::ShowStopped:
        showOwnPage(QStringLiteral(":/pages/stopped.html"), address, QString());
        break;
    case RendererRecovery::Step::Reload:
        m_recoveringUrl = address;
        // The engine is still inside its crash handling here; reload once it has finished.
        QMetaObject::invokeMethod(
                this, [this] { QWebEnginePage::triggerAction(QWebEnginePage::Reload); },
                Qt::QueuedConnection);
        break;
    }
}

void EnginePage::setDrawable(bool drawable)
{
    if (drawable == m_drawable)
        return;
    m_drawable = drawable;
    emit drawableChanged(drawable);
}

void EnginePage::reloadLostPage()
{
    m_recovery.reset();
    if (m_mainFrameTarget.isValid())
        load(m_mainFrameTarget);
    else
        QWebEnginePage::triggerAction(QWebEnginePage::Reload);
}

void EnginePage::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || m_closing)
        return;
    // No page can open a data: address at the top, so this is the program's own page, whose load
    // the engine dropped (under load, in a new window, as it commits its error page for the
    // address that failed): asked for once more, never explained as a page of its own.
    if (info.url().scheme() == u"data") {
        if (!m_ownPageComing.isEmpty() && !std::exchange(m_ownPageAskedAgain, true))
            askForOwnPage(m_ownPageComing, m_ownPageHtml);
        return;
    }
    const ErrorPages::Failure failure =
            info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain
            ? ErrorPages::Failure::HttpStatus
            : info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain
            ? ErrorPages::Failure::Certificate
            : ErrorPages::Failure::Network;
    if (!ErrorPages::explains(failure, info.errorCode()))
        return;
    showOwnPage(failure == ErrorPages::Failure::Certificate
                        ? QStringLiteral(":/pages/certificate.html")
                        : QStringLiteral(":/pages/loadfailed.html"),
                info.url(),
                ErrorPages::reason(failure, info.errorCode(), info.errorString(), m_offline));
}

void EnginePage::showOwnPage(const QString &resource, const QUrl &address, const QString &reason)
{
    const QString html = ErrorPages::html(resource, address, reason);
    if (html.isEmpty())
        return;
    m_ownPageAskedAgain = false;
    askForOwnPage(address, html);
}

void EnginePage::askForOwnPage(const QUrl &address, const QString &html)
{
    QMetaObject::invokeMethod(
            this,
            [this, html, address] {
                m_ownPageComing = address;
                m_ownPageHtml = html;
                setHtml(html);
            },
            Qt::QueuedConnection);
}

void EnginePage::onUrlChanged(const QUrl &url)
{
    // The program's own page comes as a data: address, which no page can open at the top.
    const QUrl coming = std::exchange(m_ownPageComing, QUrl());
    m_ownPageFor = url.scheme() == u"data" ? coming : QUrl();
    m_documentOrigin.clear();
    askDocumentOrigin();
    emit shownAddressChanged();
}

QUrl EnginePage::shownAddress() const
{
    if (!m_ownPageFor.isEmpty())
        return m_ownPageFor;
    return url().isEmpty() ? QUrl(QStringLiteral("about:blank")) : url();
}

void EnginePage::askDocumentOrigin()
{
    const QUrl asked = url();
    if (!m_documentOrigin.isEmpty() || (!asked.isEmpty() && asked.scheme() != u"about"))
        return;
    // Asked in the program's own world, where the page's scripts cannot answer for it.
    const QPointer<EnginePage> self(this);
    runJavaScript(QStringLiteral("self.origin"), QWebEngineScript::ApplicationWorld,
                  [self, asked](const QVariant &value) {
                      const QUrl origin(value.toString());
                      if (!self || self->url() != asked || origin.host().isEmpty()
                          || origin == self->m_documentOrigin)
                          return;
                      self->m_documentOrigin = origin;
                      emit self->shownAddressChanged();
                  });
}
