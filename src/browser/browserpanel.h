// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef BROWSERPANEL_H
#define BROWSERPANEL_H

#include "browserengine.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

class NoPageNotice;

// The embedded browser of the main window: a thin host that turns each address it is given into
// one navigation of its engine and keeps the engine's view over its whole client area. As a
// browser does, it shows the link under the pointer and what is loading in a bubble at its
// lower left, and the pointer is busy while a page loads. While the engine cannot draw a page at
// all, the panel says so itself, over the page, with a way to load it again.
class BrowserPanel : public QWidget
{
    Q_OBJECT

public:
    explicit BrowserPanel(QWidget *parent = nullptr);
    ~BrowserPanel() override;

    // Puts the engine's view in and starts loading url() if there is one. The engine comes with
    // the panel's settings of text size, offline and silent (see engineoptions.h).
    // On failure the engine is gone and the panel must not be used.
    bool create(std::unique_ptr<BrowserEngine> engine);
    bool isCreated() const { return m_engine != nullptr; }

    // The address operation: keeps a copy and navigates every time, the same address included.
    // A script address runs in the page shown as the page's own script would.
    void setUrl(const QString &address);
    // The user's choice from a menu, an item's script as an address ("javascript:…"): kept as
    // url() as well, and run in the page shown as the user's act, every time.
    void runChoice(const QString &itemScript);
    // The text last given, an address or a choice's script (the panel's url setting); what the
    // engine shows for it is shownAddress().
    QString url() const { return m_url; }

    // Change one dimension, keeping the position and the other dimension.
    void setWidth(int width);
    void setHeight(int height);

    // The keyboard to the page, to the element of it that had it (or the view, with no page).
    // In a window that is not active, once the window is.
    void focusPage();

    // A browser key's command for the page shown.
    void run(BrowserEngine::Command command);
    // Asks the page whether it may go; closeAgreed() or closeRefused() answers.
    void requestClose();
    // The address of the page shown, as the engine last reported it.
    QUrl shownAddress() const { return m_shownAddress; }
    // Where the document shown comes from, when its address does not say.
    QUrl origin() const { return m_origin; }
    // What the bubble says; empty when it is hidden.
    QString bubbleText() const;
    // The message shown while no page can be drawn; hidden otherwise.
    NoPageNotice *noPageNotice() const { return m_notice; }

Q_SIGNALS:
    void addressChanged(const QUrl &address, const QUrl &origin);
    void closeAgreed();
    void closeRefused();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A hidden panel gets its resize event only when shown; the view must fit at once.
    void fitView();
    void onLoadProgress(const QUrl &address, int percent);
    void setBusy(bool busy);
    void updateBubble();
    void showNoPageNotice(bool shown);
    void placeNoPageNotice();
    // Follows the window's size, which decides the part of the panel that shows.
    void watchWindow();
    // The part of the panel the window shows: the panel reaches below the window's edge.
    QRect shownRect() const;

    std::unique_ptr<BrowserEngine> m_engine;
    QString m_url;
    QUrl m_shownAddress;
    QUrl m_origin;
    QUrl m_hovered;
    QUrl m_loading;
    bool m_busy = false;
    QLabel *m_bubble = nullptr;
    NoPageNotice *m_notice = nullptr;
    QPointer<QWidget> m_watchedWindow;
};

#endif // BROWSERPANEL_H
