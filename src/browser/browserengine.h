// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef BROWSERENGINE_H
#define BROWSERENGINE_H

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QRect;
class QString;
class QWidget;
QT_END_NAMESPACE

// What the browser panel needs of a web engine. The panel is the only user; it never learns how
// a call went. What it reports back is only what the panel shows the user: where the page is,
// the link under the pointer, and how a load goes.
class BrowserEngine : public QObject
{
    Q_OBJECT

public:
    // The commands of a browser's keys, for the page in the panel.
    enum class Command { Reload, Back, Forward, ZoomIn, ZoomOut, ZoomReset };
    Q_ENUM(Command)

    ~BrowserEngine() override = default;

    // Puts the engine's view into host, over rect. False when the engine cannot be created.
    virtual bool createView(QWidget *host, const QRect &rect) = 0;
    // Loads address in the view; a script address runs in the page shown, as a page's own
    // would. Returns before the page has loaded or the script has run.
    virtual void navigate(const QUrl &address) = 0;
    // The user's choice from a menu: script runs in the page shown, as the user's act (a window
    // it opens, a sound it starts). Returns before it has run.
    virtual void runChoice(const QString &script) = 0;
    virtual void fitView(const QRect &rect) = 0;
    virtual void focusView() = 0;
    virtual void run(Command command) = 0;
    // Loads again the page the engine could no longer draw (see drawableChanged()).
    virtual void reloadLostPage() = 0;
    // Ends the engine and every window it opened; safe to call more than once.
    virtual void release() = 0;
    // Asks the page shown whether it may go, as a browser asks before it closes a tab: the page's
    // own "leave this page?" question, when the page has asked for one and the user has acted in
    // it. Answered later by closeAgreed() (also when the page cannot answer in time, or a page's
    // dialog is open already) or closeRefused() (the user stays).
    virtual void requestClose() = 0;

Q_SIGNALS:
    // The address of the page in the panel, as the user is shown it, and where the document
    // comes from when the address does not say (see addresstext.h).
    void addressChanged(const QUrl &address, const QUrl &origin = QUrl());
    // The link under the pointer; an empty address when the pointer has left it.
    void linkHovered(const QUrl &link);
    // A page is loading into the panel: what is loading, and how far it has come (0 to 100, and
    // 100 once it is done, whether it loaded or not).
    void loadProgress(const QUrl &address, int percent);
    // The answers to requestClose().
    void closeAgreed();
    void closeRefused();
    // Whether the engine can draw the page: false once the process that draws it has gone and
    // none has come in its place (it cannot start, or dies as it starts), true once a page has
    // loaded again.
    void drawableChanged(bool drawable);
};

using BrowserEngineFactory = std::function<std::unique_ptr<BrowserEngine>()>;

// The Qt WebEngine implementation, kept behind this function so that nothing else in the program
// includes a Qt WebEngine header.
std::unique_ptr<BrowserEngine> createWebEngine();

// Before QApplication: whether this process has the address space the engine needs to start.
// Under a lower limit (ulimit -v) the engine dies as it starts, without a word; the program then
// makes none, and says so as it does when the engine cannot be made. Qt WebEngine's OpenGL
// context, made with the application, then comes from a renderer that fits the limit: the usual
// one dies of it.
bool engineHasRoomToStart();

// Before the engine starts: the program's own resources (qrc:) are local files to the engine,
// which no web page may load, embed, go to or probe.
void keepProgramResourcesFromPages();

// Before QApplication: where the engine keeps what pages store while the program runs, chosen
// from the environment the program was started with.
void chooseEngineStorage();

#endif // BROWSERENGINE_H
