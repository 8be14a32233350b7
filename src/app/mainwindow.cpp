// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwindow.h"

#include "app/keys/browserkeys.h"
#include "app/keys/menubarkeyboard.h"
#include "browser/browserpanel.h"
#include "catalogue/cataloguemenus.h"
#include "common/placement/outerframe.h"
#include "common/placement/screenpixels.h"
#include "common/windowsframe.h"
#include "common/windowsystem.h"
#include "common/x11frame.h"
#include "defaultbrowser.h"
#include "help/aboutmenu.h"
#include "menubarstyle.h"
#include "sitecorner.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <optional>
#include <utility>

namespace {

// The display is the primary monitor, wherever it stands among the others: on Windows it always
// starts at (0, 0), on X11 it may start anywhere.
QSize primaryDisplaySize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

constexpr Qt::WindowStates overridingStates =
        Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// How long the frame is looked for after a show: window managers announce it soon after they
// map the window, and one without frames never does.
constexpr int framePollInterval = 100;
constexpr int framePolls = 30;
// Long enough for a window manager on a busy machine to have applied its own restore; too short
// for the user to have moved the window on purpose since.
constexpr std::chrono::milliseconds restoreSettling(2000);

} // namespace

MainWindow::MainWindow(const Settings &settings, const BrowserEngineFactory &engineFactory,
                       QWidget *parent)
    : QMainWindow(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("MainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Windows gives this a border that cannot be dragged (Qt then drops the maximize box, which
    // showOverDisplay() puts back); elsewhere the hint is ignored and keepPlacement() puts the
    // size back after an edge drag.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(m_settings.windowCaption());
    setGeometry(designedRect());

    buildCatalogueMenus(menuBar());
    QAction *exit = buildAboutMenu(menuBar());
    connect(exit, &QAction::triggered, this, &MainWindow::scheduleDestroy);
    // In keyboard mode the title the arrow keys start from shows, whatever the style.
    menuBar()->setStyle(new MenuBarStyle(menuBar()));
    m_siteCorner = new SiteCorner(menuBar());
    const QList<QAction *> titles = menuBar()->actions();
    for (QAction *title : titles) {
        if (QMenu *menu = title->menu())
            connect(menu, &QMenu::triggered, this, &MainWindow::onMenuTriggered);
    }

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    client->setPalette(pal);
    setCentralWidget(client);

    m_panel = new BrowserPanel(client);
    m_panel->setGeometry(panelRect());
    m_panel->setUrl(m_settings.spaceHomeAddress);
    std::unique_ptr<BrowserEngine> engine = engineFactory ? engineFactory() : nullptr;
    if (!m_panel->create(std::move(engine))) {
        delete m_panel;
        m_panel = nullptr;
        return;
    }
    m_panel->show();
    m_loaded = true;
    connect(m_panel, &BrowserPanel::closeAgreed, this, &MainWindow::onPageLetsGo);
    connect(m_panel, &BrowserPanel::addressChanged, this, &MainWindow::showSite);
    showSite(QUrl(m_settings.spaceHomeAddress), QUrl());

    qApp->installEventFilter(this);
    m_menuBarKeyboard = std::make_unique<MenuBarKeyboard>(this, [this] { m_panel->focusPage(); });
    onCreated();
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen *screen) {
        watchPrimaryScreen(screen);
        scheduleFollowingTheScreen();
    });
    watchPrimaryScreen(QGuiApplication::primaryScreen());
}

MainWindow::~MainWindow()
{
    if (m_loaded)
        onWillBeDestroyed();
}

QSize MainWindow::panelSizeForDisplay(const QSize &display)
{
    return display - QSize(5, 5);
}

void MainWindow::showSite(const QUrl &address, const QUrl &origin)
{
    m_siteCorner->setAddress(address, origin);
    // The caption stays the program's; a screen reader, which names the window each time the
    // user comes back to it, names the site with it.
    setAccessibleName(windowTitle() + QStringLiteral(" – 网站 ") + m_siteCorner->site());
}

void MainWindow::onCreated()
{
    const QSize size = panelSizeForDisplay(primaryDisplaySize());
    m_panel->setWidth(size.width());
    m_panel->setHeight(size.height());
}

void MainWindow::onWillBeDestroyed()
{
    openInDefaultBrowser(m_settings.makerHomePage);
}

void MainWindow::onMenuTriggered(QAction *action)
{
    if (const DecorationItem *item = catalogueItemFor(action))
        m_panel->runChoice(itemScriptFor(*item));
}

void MainWindow::showOverDisplay()
{
    if (onWayland()) {
        // A Wayland client can neither place itself nor learn its frame: maximized is the
        // nearest it comes to covering the display, and what a window that can be sized gets.
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        // WORKAROUND for Qt Wayland before 6.8 (seen with 6.4.2, gone with 6.8.2; no Qt bug or
        // fixing commit found): the window's OpenGL surface, made at the size the window has when
        // it is first shown, commits its first frame at that size after the compositor's maximized
        // configure. mutter and kwin take that size for the maximized one and keep it. Made at the
        // output's size, that first frame is already the right one.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            resize(screen->availableGeometry().size());
#endif
        showMaximized();
        return;
    }
    placeOverDisplay();
    show();
    // Windows shows the window at once, where Qt's rectangle put it: the rule's own rectangle
    // follows from here. A window manager answers later.
    if (WindowsFrame::isAvailable())
        keepPlacement();
    else
        schedulePlacement();
}

void MainWindow::placeOverDisplay()
{
    if (windowState() & overridingStates)
        setWindowState(windowState() & ~overridingStates);
    // The fixed border costs the maximize box on Windows; it comes back without a thick frame.
    // The native window is made for it, so its frame is known before the size is set.
    WindowsFrame::addMaximizeBox(this);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen) {
        setScreen(screen);
        // Windows programs cover the whole display, taskbar included.
        const QRect area = FramePlacement::area(
                { screen->geometry(),
                  WindowsFrame::isAvailable() ? screen->geometry() : screen->availableGeometry(),
                  {} });
        // Before the window manager has framed the window its frame is not known; the frame is
        // put right by keepPlacement() once it is.
        if (frameGeometry() != area) {
            move(area.topLeft());
            resize(area.size().shrunkBy(OuterFrame::margins(this)));
        }
    }
    m_placement.restart();
    m_placed = true;
    m_framePolls = 0;
    m_placedFor = FramePlacement::area(desktop());
}

void MainWindow::scheduleDestroy()
{
    // No close(): the action that asked returns first, and the page is asked as for a close.
    if (m_loaded && !m_quitting)
        m_panel->requestClose();
    else
        deleteLater();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window goes once the page agrees, the way it was asked to go, or stays.
    if (m_loaded && !m_quitting && !m_pageLetGo) {
        event->ignore();
        m_closeRequested = true;
        m_panel->requestClose();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::onPageLetsGo()
{
    m_pageLetGo = true;
    if (m_closeRequested) {
        close();
        return;
    }
    // 退出 makes no close request, but its native window goes first, as close() has it go: the
    // window is then no longer the focus window when the maker's page opens.
    // WORKAROUND for Qt Wayland 6.8 (seen with 6.8.2, not with 6.4.2; no Qt bug found): under
    // mutter and kwin_wayland a page opened for a focus window waits for the compositor's
    // activation token, and a window deleted before it comes never starts the browser; one only
    // hidden, still the focus window without a surface, takes the program down. (weston has no
    // xdg-activation.)
    hide();
    if (QWindow *native = windowHandle())
        native->destroy();
    deleteLater();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    schedulePlacement();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // On X11 the frame becomes known when the window manager reparents the window, which moves
    // it but need not resize it; and a window manager may move the frame on its own.
    schedulePlacement();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    if (onWayland() && (change->oldState() & Qt::WindowMaximized)
        && !(windowState() & overridingStates)) {
        // After the compositor's own sizes have been applied.
        QMetaObject::invokeMethod(this, &MainWindow::fitRestoredWindow, Qt::QueuedConnection);
    }
    // Back from maximized (the window manager's own, at first show, or the user's): restoring
    // brings back the whole area, whatever the window manager kept from before.
    if ((change->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        && !(windowState() & overridingStates)) {
        m_placement.restart(restoreSettling);
        m_framePolls = 0;
    }
    schedulePlacement();
}

void MainWindow::watchPrimaryScreen(QScreen *screen)
{
    if (m_primaryScreen)
        disconnect(m_primaryScreen, nullptr, this, nullptr);
    m_primaryScreen = screen;
    if (screen) {
        connect(screen, &QScreen::geometryChanged, this, &MainWindow::scheduleFollowingTheScreen);
        // On X11 this is where a panel that starts late, or goes, shows (_NET_WORKAREA).
        connect(screen, &QScreen::availableGeometryChanged, this,
                &MainWindow::scheduleFollowingTheScreen);
    }
}

void MainWindow::scheduleFollowingTheScreen()
{
    // One change of monitors comes as several signals.
    if (m_followScheduled)
        return;
    m_followScheduled = true;
    QMetaObject::invokeMethod(this, &MainWindow::followTheScreen, Qt::QueuedConnection);
}

void MainWindow::followTheScreen()
{
    m_followScheduled = false;
    if (!QGuiApplication::primaryScreen())
        return;
    onCreated();
    // Not yet shown: showOverDisplay() places it. A compositor keeps a maximized window on its
    // output itself.
    if (!m_placed || onWayland())
        return;
    // Only for a change of the area itself: Windows' windows cover the taskbar too, and a
    // maximized window is not restored for a change that leaves its place as it was.
    const QRect area = FramePlacement::area(desktop());
    if (area == m_placedFor)
        return;
    // As at the first show, out of the maximized state too: not every window manager moves a
    // window it maximized over a monitor that has changed or gone (xfwm4 does not), and one
    // that maximizes a window of the work area's size does so again. A minimized window stays
    // so, and comes back over the new area.
    if (isMinimized()) {
        m_placement.restart();
        m_framePolls = 0;
        m_placedFor = area;
        return;
    }
    placeOverDisplay();
    if (WindowsFrame::isAvailable())
        keepPlacement();
    else
        schedulePlacement();
}

void MainWindow::fitRestoredWindow()
{
    const QScreen *output = screen();
    if (!output || (windowState() & overridingStates))
        return;
    // A compositor that draws the frame itself (kwin) gives a restored window back the size it
    // had before it was maximized, and adds its title bar, which Qt does not count in the frame:
    // a window of the output's size (as showOverDisplay() makes it before Qt 6.8) ends past the
    // output's bottom. At the designed size the window fits whatever the frame.
    const QSize outer = frameGeometry().size();
    const QSize available = output->availableGeometry().size();
    if (outer.width() < available.width() && outer.height() < available.height())
        return;
    resize(designedRect().size().shrunkBy(OuterFrame::margins(this)));
}

void MainWindow::schedulePlacement()
{
    if (!m_placed || m_placementScheduled || onWayland())
        return;
    m_placementScheduled = true;
    QMetaObject::invokeMethod(this, &MainWindow::keepPlacement, Qt::QueuedConnection);
}

void MainWindow::keepPlacement()
{
    m_placementScheduled = false;
    if (!isVisible() || (windowState() & overridingStates))
        return;
    const std::optional<QRect> outer = outerFrame();
    if (!outer) {
        if (m_framePolls < framePolls) {
            ++m_framePolls;
            QTimer::singleShot(framePollInterval, this, &MainWindow::schedulePlacement);
        }
        return;
    }
    const std::optional<QRect> wanted = m_placement.correction(*outer, desktop());
    if (wanted)
        requestOuterFrame(*wanted);
}

std::optional<QRect> MainWindow::outerFrame() const
{
    // Windows' own window rectangle counts the invisible borders DWM keeps round a window, which
    // Qt's frame geometry leaves out.
    if (WindowsFrame::isAvailable())
        return WindowsFrame::outerGeometry(windowHandle());
    return OuterFrame::of(this);
}

FramePlacement::Desktop MainWindow::desktop() const
{
    FramePlacement::Desktop desktop;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return desktop;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (WindowsFrame::isAvailable()) {
        // The whole display (SM_CXSCREEN by SM_CYSCREEN), as Windows programs cover it; Windows
        // itself keeps a caption within reach, so no monitors are named for it.
        desktop.display = WindowsFrame::primaryDisplay();
        desktop.available = desktop.display;
        return desktop;
    }
    if (!OuterFrame::inScreenPixels()) {
        desktop.display = primary->geometry();
        desktop.available = primary->availableGeometry();
        for (const QScreen *screen : screens)
            desktop.monitors.append(screen->availableGeometry());
        return desktop;
    }
    // A work area over several monitors takes off what a panel covers on any of them: on each
    // monitor, it is right where the panel is.
    const std::optional<QRect> workArea = X11Frame::workArea();
    const auto available = [&workArea](const QRect &monitor) {
        return workArea ? monitor.intersected(*workArea) : monitor;
    };
    desktop.display = inScreenPixels(primary, primary->geometry());
    desktop.available = available(desktop.display);
    for (const QScreen *screen : screens)
        desktop.monitors.append(available(inScreenPixels(screen, screen->geometry())));
    return desktop;
}

void MainWindow::requestOuterFrame(const QRect &outer)
{
    if (WindowsFrame::isAvailable()) {
        WindowsFrame::requestOuterGeometry(windowHandle(), outer);
        return;
    }
    OuterFrame::request(this, outer);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Qt closes every window before it quits; this one then goes as it is.
    if (watched == qApp && event->type() == QEvent::Quit)
        m_quitting = true;
    if (event->type() != QEvent::KeyPress || !m_menuBarKeyboard->isWindowKey(watched))
        return QMainWindow::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape
        && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        close();
        return true;
    }
    if (const auto command = browserCommandFor(key->keyCombination())) {
        m_panel->run(*command);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
