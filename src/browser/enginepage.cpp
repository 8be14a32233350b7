// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "enginepage.h"

#include "credentialsdialog.h"
#include "javascriptdialog.h"
#include "pagedialogs.h"
#include "windowsassociation.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
#include <QWebEngineDesktopMediaRequest>
#endif
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif

// A page can write to its console as fast as it likes, and desktop sessions keep a program's
// standard error on disk: its messages go out at debug and info level, which this category leaves
// off unless the logging rules turn them on.
Q_LOGGING_CATEGORY(pageConsole, "marovine.page.console", QtWarningMsg)

namespace {

constexpr int quickSuccessionMs = 3000;
// The dialogs shown in quick succession before the next offers to stop them.
constexpr int quickDialogsBeforeOffer = 2;

bool engineHandlesScheme(const QString &scheme)
{
    static const QSet<QString> schemes {
        QStringLiteral("http"),     QStringLiteral("https"),       QStringLiteral("ws"),
        QStringLiteral("wss"),      QStringLiteral("file"),        QStringLiteral("data"),
        QStringLiteral("blob"),     QStringLiteral("about"),       QStringLiteral("javascript"),
        QStringLiteral("filesystem"), QStringLiteral("view-source"), QStringLiteral("qrc"),
        QStringLiteral("chrome"),   QStringLiteral("chrome-error"), QStringLiteral("devtools"),
    };
    return schemes.contains(scheme.toLower());
}

// The name of the program the desktop opens addresses of this scheme with, as far as it can be
// told without opening anything.
QString handlerName(const QString &scheme)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                { QStringLiteral("query"), QStringLiteral("default"),
                  QStringLiteral("x-scheme-handler/") + scheme });
    if (query.waitForFinished(2000) && query.exitCode() == 0) {
        const QString desktopFile = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
        const QString path =
                QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFile);
        if (!path.isEmpty()) {
            QSettings entry(path, QSettings::IniFormat);
            entry.beginGroup(QStringLiteral("Desktop Entry"));
            const QString name = entry.value(QStringLiteral("Name")).toString();
            if (!name.isEmpty())
                return QStringLiteral("“%1”").arg(name);
        }
    } else if (query.state() != QProcess::NotRunning) {
        query.kill();
        query.waitForFinished(1000);
    }
#elif defined(Q_OS_WIN)
    const QString name = windowsSchemeHandlerName(scheme);
    if (!name.isEmpty())
        return QStringLiteral("“%1”").arg(name);
#endif
    return QStringLiteral("系统为“%1:”地址设定的程序").arg(scheme);
}

QString originText(const QUrl &origin)
{
    return origin.host().isEmpty() ? origin.toString() : origin.host();
}

} // namespace

EnginePage::EnginePage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    m_choiceMoment.setSingleShot(true);
    m_choiceMoment.setInterval(UserActionClock::momentMs);
    connect(&m_choiceMoment, &QTimer::timeout, this, &EnginePage::endWindowMoment);
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int) {
                onRenderProcessTerminated(status);
            });
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok && !m_showingStoppedPage) {
            m_recovering = false;
            m_shown.start();
        }
    });

    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator) {
                askForCredentials(url, authenticator, QString());
            });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator, const QString &proxy) {
                askForCredentials(url, authenticator, proxy);
            });

    // Refused at once, so that the page's promise settles instead of waiting for ever.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    connect(this, &QWebEnginePage::permissionRequested, this,
            [](QWebEnginePermission permission) { permission.deny(); });
#else
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
#endif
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
    const QString shown = msg == leaving
            ? QStringLiteral("要离开此页吗？您所做的更改可能不会保存。")
            : msg;
    return runDialog(JavaScriptDialog::Confirm, securityOrigin, shown, QString(), nullptr);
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
    if (m_silent || m_closing || !page || m_suppressedOrigins.contains(origin))
        return false;

    if (m_lastDialogEnded.isValid() && m_lastDialogEnded.elapsed() < quickSuccessionMs)
        ++m_quickDialogs;
    else
        m_quickDialogs = 0;
    auto *dialog = new JavaScriptDialog(JavaScriptDialog::Kind(kind), originText(securityOrigin),
                                        msg, page->window());
    dialog->setInput(defaultValue);
    if (m_quickDialogs >= quickDialogsBeforeOffer)
        dialog->offerToSuppress();

    // The page may be gone when the dialog returns: nothing of it is touched before it is known.
    const QPointer<EnginePage> alive(this);
    const QPointer<JavaScriptDialog> answered(dialog);
    const bool accepted = runPageDialog(dialog, page) == QDialog::Accepted;
    if (!alive)
        return false;
    m_lastDialogEnded.start();
    if (answered) {
        if (answered->suppressChosen())
            m_suppressedOrigins.insert(origin);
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
        if (m_actions.activatedJustNow() && !m_closing)
            QMetaObject::invokeMethod(
                    this, [this, url] { askToOpenElsewhere(url); }, Qt::QueuedConnection);
        return false;
    }
    if (isMainFrame && url.scheme() != QLatin1String("data")) {
        m_showingStoppedPage = false;
        // Where the user goes next starts a fresh count; where the page goes by itself does not,
        // or a page could go round for ever by moving on after each death.
        if (m_actions.activatedJustNow())
            m_quickReloads = 0;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void EnginePage::askToOpenElsewhere(const QUrl &url)
{
    QWidget *page = view();
    if (!page || m_closing)
        return;
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("用其他程序打开"),
                                QStringLiteral("此页面要用其他程序打开下面的地址：\n\n%1\n\n"
                                               "将由%2打开。要打开吗？")
                                        .arg(url.toDisplayString(), handlerName(url.scheme())),
                                QMessageBox::NoButton, page->window());
    box->setObjectName(QStringLiteral("openElsewhere"));
    box->setTextFormat(Qt::PlainText);
    QPushButton *open = box->addButton(QStringLiteral("打开"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box->setDefaultButton(open);
    const QPointer<QMessageBox> answered(box);
    runPageDialog(box, page);
    if (answered && answered->clickedButton() == open)
        QDesktopServices::openUrl(url);
}

void EnginePage::askForCredentials(const QUrl &url, QAuthenticator *authenticator,
                                   const QString &proxy)
{
    QWidget *page = view();
    if (!page || m_closing) {
        *authenticator = QAuthenticator();
        return;
    }
    auto *dialog = new CredentialsDialog(proxy.isEmpty() ? url.host() : proxy,
                                         authenticator->realm(), !proxy.isEmpty(),
                                         page->window());
    const QPointer<EnginePage> alive(this);
    const QPointer<CredentialsDialog> answered(dialog);
    const bool accepted = runPageDialog(dialog, page) == QDialog::Accepted;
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
    if (mode == FileSelectSave || m_closing)
        return {};
    keepNoFileDialogState();
    // The engine's own picker is gone by the time it returns.
    const std::function<void()> putBack = fileDialogStateKeeper();
    const QStringList chosen = QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
    putBack();
    return chosen;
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
    QWebEnginePage::triggerAction(action, checked);
}

void EnginePage::savePage()
{
    QWidget *page = view();
    if (!page || m_closing)
        return;
    QString name = title().simplified().remove(u'/');
    if (name.isEmpty())
        name = QStringLiteral("网页");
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
    if (status == NormalTerminationStatus || m_closing || m_showingStoppedPage)
        return;
    if (m_recovering) {
        // Dead again before the page is back: reloading would only go round again.
        showStoppedPage(m_recoveringUrl);
        return;
    }
    if (m_shown.isValid() && m_shown.elapsed() >= m_steadyAfterMs)
        m_quickReloads = 0;
    const QUrl address = url();
    if (++m_quickReloads > maxQuickReloads) {
        showStoppedPage(address);
        return;
    }
    // There is no address bar or reload button to recover with, so the page is brought back.
    m_recovering = true;
    m_recoveringUrl = address;
    // The engine is still inside its crash handling here; reload once it has finished.
    QMetaObject::invokeMethod(
            this, [this] { QWebEnginePage::triggerAction(QWebEnginePage::Reload); },
            Qt::QueuedConnection);
}

void EnginePage::showStoppedPage(const QUrl &address)
{
    m_recovering = false;
    m_quickReloads = 0;
    m_showingStoppedPage = true;
    const QString target = QString::fromUtf8(address.toEncoded()).toHtmlEscaped();
    const QString html = QStringLiteral(
            "<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
            "<title>此页面已停止运行</title></head>"
            "<body style=\"font-family: sans-serif; margin: 3em;\">"
            "<h1>此页面已停止运行</h1>"
            "<p>显示此页面的进程接连意外退出，因此没有再次载入。</p>"
            "<p><a id=\"reload\" href=\"%1\">重新加载</a></p>"
            "</body></html>")
                                 .arg(target);
    QMetaObject::invokeMethod(
            this, [this, html] { setHtml(html); }, Qt::QueuedConnection);
}
