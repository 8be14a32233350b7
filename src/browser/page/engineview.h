// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ENGINEVIEW_H
#define ENGINEVIEW_H

#include <QDeadlineTimer>
#include <QPointer>
#include <QWebEngineView>

#include <functional>

// A view that hands a page's request for a new window to whoever opened it (without this,
// Qt WebEngine drops the request and the link does nothing), and tells its page when the user
// clicks or types in it.
class EngineView : public QWebEngineView
{
    Q_OBJECT

public:
    using WindowOpener = std::function<QWebEngineView *(EngineView *opener)>;

    explicit EngineView(QWidget *parent = nullptr);

    void setWindowOpener(WindowOpener opener) { m_opener = std::move(opener); }

    // For a window that opened without the user asking: until the user clicks in it, or forMs
    // have passed, when it becomes the active window anyway (the engine focuses a new page's
    // window itself, sometimes seconds later), the keyboard goes back to the window the user
    // was in.
    void giveActivationBackTo(QWidget *window, int forMs);

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void noteInput(const QEvent *event);
    // Whether the keyboard is in a text field of the page.
    bool typingInAField() const;
    void scheduleAnnouncement();
    void announceOnceActive(QWindow *focusWindow);
    void announceFocusedElement();

    WindowOpener m_opener;
    QPointer<QWidget> m_activationOwner;
    QDeadlineTimer m_activationGuard;
    // The page's focused element, to be named once this window has the window system's focus.
    QMetaObject::Connection m_announceWhenActive;
    bool m_announcementDue = false;
    // Tab keys the view passed on to the page itself to go round it, not yet delivered; and
    // whether the page was sent round since the user's last key, so that a page with nothing to
    // step to is not sent round for ever.
    int m_tabsPassedOn = 0;
    bool m_wentRound = false;
};

#endif // ENGINEVIEW_H
