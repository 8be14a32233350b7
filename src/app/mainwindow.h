// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "browser/browserengine.h"
#include "frameplacement.h"
#include "settings.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <memory>

class BrowserPanel;
class MenuBarKeyboard;
class SiteCorner;

QT_BEGIN_NAMESPACE
class QAction;
class QCloseEvent;
class QScreen;
QT_END_NAMESPACE

// The program's window for the whole run: the menu bar over the browser panel, shown covering
// the whole primary display. Destroying it, by whatever path, opens the maker's home page.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Created hidden at the designed rectangle; isLoaded() tells whether the browser panel and its
    // engine could be made.
    explicit MainWindow(const Settings &settings, const BrowserEngineFactory &engineFactory,
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    bool isLoaded() const { return m_loaded; }
    BrowserPanel *panel() const { return m_panel; }
    SiteCorner *siteCorner() const { return m_siteCorner; }
    const Settings &settings() const { return m_settings; }

    // First show: the outer frame over the whole primary display, in the normal state, less the
    // panels the desktop keeps clear (FramePlacement).
    void showOverDisplay();

    // Destroys the window once the current action has returned, without a close request; the
    // page is asked first, as for a close request.
    void scheduleDestroy();

    static QRect designedRect() { return { 50, 50, 892, 444 }; }
    static QRect panelRect() { return { 0, 8, 888, 384 }; }
    static QSize panelSizeForDisplay(const QSize &display);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The start-up rule: out of the minimized, maximized or full-screen state, over the
    // primary monitor's area.
    void placeOverDisplay();
    void onCreated();
    void onWillBeDestroyed();
    void showSite(const QUrl &address, const QUrl &origin);
    void onMenuTriggered(QAction *action);
    // Every way the user closes the window asks the page first; the window goes once it agrees.
    void onPageLetsGo();
    // The window system's answers come as several events (a move, a resize, a state): the
    // frame is looked at once they have all arrived.
    void schedulePlacement();
    void keepPlacement();
    // The display is read again when the primary monitor changes, in size, in the part panels
    // leave to windows, or for another: the panel and the frame are placed over it as at
    // start-up.
    void watchPrimaryScreen(QScreen *screen);
    void scheduleFollowingTheScreen();
    void followTheScreen();
    // On Wayland, a window restored from maximized fits its output, frame and all.
    void fitRestoredWindow();
    // The frame and the desktop in the same pixels: Windows' window rectangle on Windows, the
    // outer frame as OuterFrame meets it elsewhere. No frame while the window manager has not
    // framed the window.
    std::optional<QRect> outerFrame() const;
    FramePlacement::Desktop desktop() const;
    void requestOuterFrame(const QRect &outer);

    Settings m_settings;
    BrowserPanel *m_panel = nullptr;
    SiteCorner *m_siteCorner = nullptr;
    bool m_loaded = false;
    bool m_placed = false;
    FramePlacement m_placement;
    bool m_placementScheduled = false;
    QPointer<QScreen> m_primaryScreen;
    bool m_followScheduled = false;
    // The area the frame was last placed over, as the desktop offered it then.
    QRect m_placedFor;
    // Looks for the frame while the window manager has not yet announced it.
    int m_framePolls = 0;
    // The application is quitting (the session ends, a signal came): the window goes without
    // asking the page, which must not hold a logout.
    bool m_quitting = false;
    // A close request asked the page; the page has agreed to go, and the next close request
    // closes the window.
    bool m_closeRequested = false;
    bool m_pageLetGo = false;
    // Alt alone and F10 for the menu bar, whatever copies of a key reach the window. A member,
    // not a child: it goes before the window's widgets do.
    std::unique_ptr<MenuBarKeyboard> m_menuBarKeyboard;
};

#endif // MAINWINDOW_H
