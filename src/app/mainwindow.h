// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "browser/browserengine.h"
#include "settings.h"

#include <QMainWindow>
#include <QSize>

class BrowserPanel;
class SiteCorner;

QT_BEGIN_NAMESPACE
class QAction;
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

    // First show: the outer frame over the whole primary display, in the normal state.
    void showOverDisplay();

    // Destroys the window once the current action has returned, without a close request.
    void scheduleDestroy();

    static QRect designedRect() { return { 50, 50, 892, 444 }; }
    static QRect panelRect() { return { 0, 8, 888, 384 }; }
    static QSize panelSizeForDisplay(const QSize &display);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void onCreated();
    void onWillBeDestroyed();
    void onMenuTriggered(QAction *action);
    // The menu bar under the keyboard, as after Alt alone.
    void enterMenuBar();
    void keepDisplayRectangle();
    bool screenPixelsDiffer() const;
    void keepDisplayInScreenPixels();

    Settings m_settings;
    BrowserPanel *m_panel = nullptr;
    SiteCorner *m_siteCorner = nullptr;
    bool m_loaded = false;
    bool m_placed = false;
    // The last wrong outer size put back; a window manager that insists on it is left alone
    // rather than fought.
    QSize m_lastCorrected;
    // The same in the screen's own pixels, where Qt's cannot name every one (at a scale factor):
    // corrections in a row that have not yet brought the frame to the display's size.
    int m_screenPixelCorrections = 0;
    bool m_placedInScreenPixels = false;
};

#endif // MAINWINDOW_H
