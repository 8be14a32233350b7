// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ENGINEPAGE_H
#define ENGINEPAGE_H

#include "browser/engineoptions.h"
#include "browser/policies/rendererrecovery.h"
#include "browser/policies/repeatguard.h"
#include "browser/policies/useractionclock.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

QT_BEGIN_NAMESPACE
class QAuthenticator;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWidget;
QT_END_NAMESPACE

// A page of the program's profile, with the answers a careful browser gives where the engine's
// own would let a page take the program over: its dialogs belong to its window and can be
// stopped, windows and other programs only follow the user's action, its console stays out of
// the program's output, sign-in asks, permission requests are refused at once, and a renderer
// that keeps dying ends on a page of the program's own instead of being restarted for ever.
// Silent keeps the page's own alert, confirm and prompt boxes from showing.
class EnginePage : public QWebEnginePage
{
    Q_OBJECT

public:
    // options: silent keeps the page's own boxes from showing; offline, the program keeps every
    // request of the page at home, and a page that fails for it says so (see engineoptions.h).
    explicit EnginePage(QWebEngineProfile *profile, const EngineOptions &options,
                        QObject *parent = nullptr);

    // The zoom factor of the text size: every page starts at it, and a zoom of the user's, by
    // the keys or the wheel, lasts for that page only.
    void setBaseZoom(qreal factor);

    void noteUserAction(UserActionClock::Kind kind);
    UserActionClock &userActions() { return m_actions; }
    // The window of the present action is open, or its moment has passed: the engine itself
    // refuses the page's further tries until the next action.
    void endWindowMoment();

    // The page is on its way out: it shows nothing more and answers every question with no.
    void setClosing() { m_closing = true; }

    void triggerAction(WebAction action, bool checked = false) override;

    // Whether the page can be drawn: not once its renderer has gone and none has taken its place
    // for this long (none can start, or each dies as it starts), again once a page has loaded.
    static constexpr int rendererGraceMs = 3000;
    bool isDrawable() const { return m_drawable; }
    // Loads the address the page was on once more, with a fresh count of reloads.
    void reloadLostPage();

    // The address the user is shown for the page: url(), or the address that failed while the
    // program's own page stands in for it, as a browser keeps that in its address bar.
    // A window's first document, which its opener may write, has no address: about:blank.
    QUrl shownAddress() const;
    // The origin of an about:blank document, which is that of the page that made it and may
    // write into it: what the user is shown of where it comes from (see addresstext.h). Empty
    // for other addresses, while it is not known yet, and for an opaque one.
    QUrl documentOrigin() const { return m_documentOrigin; }

Q_SIGNALS:
    // shownAddress() or documentOrigin() changed.
    void shownAddressChanged();
    // The page's "leave this page?" question is shown, and how the user answered it (a page that
    // may show no more dialogs is left without one).
    void leaveQuestionAsked();
    void leaveQuestionAnswered(bool leave);
    void drawableChanged(bool drawable);

protected:
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                          const QString &defaultValue, QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;

private:
    bool runDialog(int kind, const QUrl &securityOrigin, const QString &msg,
                   const QString &defaultValue, QString *result);
    void askForCredentials(const QUrl &url, QAuthenticator *authenticator, const QString &proxy);
    // handler: the program's name as the desktop shows it; empty when it cannot be told.
    void askToOpenElsewhere(const QUrl &url, const QString &handler);
    void savePage();
    void onRenderProcessTerminated(RenderProcessTerminationStatus status);
    void setDrawable(bool drawable);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    // The program's own page from the resource in place of the page shown, naming the address.
    void showOwnPage(const QString &resource, const QUrl &address, const QString &reason);
    void askForOwnPage(const QUrl &address, const QString &html);
    void onUrlChanged(const QUrl &url);
    void askDocumentOrigin();
    QWidget *view() const;

    const bool m_silent;
    const bool m_offline;
    bool m_closing = false;
    qreal m_baseZoom = 1.0;
    UserActionClock m_actions;
    // Addresses another program would open that the user is being asked about.
    QList<QUrl> m_askingToOpen;
    // Ends the moment after a catalogue choice in which the engine lets the page open a window.
    QTimer m_choiceMoment;

    // The one clock of the page's rules, from its creation.
    QElapsedTimer m_clock;
    // The page's questions in quick succession, and the askers that may ask no more.
    RepeatGuard m_repeats;
    // Where the page itself is going (sign-in is for it).
    QUrl m_mainFrameTarget;

    // Renderer deaths, and the address a reload for one is bringing back.
    RendererRecovery m_recovery;
    QUrl m_recoveringUrl;
    // Looks, a while after a renderer went, whether another has come.
    QTimer m_rendererCheck;
    bool m_drawable = true;

    // The address the program's own page stands in for: once it is shown, and while it loads.
    QUrl m_ownPageFor;
    QUrl m_ownPageComing;
    // The program's own page last asked for, to ask once more when the engine drops its load.
    QString m_ownPageHtml;
    bool m_ownPageAskedAgain = false;
    QUrl m_documentOrigin;
};

#endif // ENGINEPAGE_H
