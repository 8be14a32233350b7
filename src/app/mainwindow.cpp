// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwindow.h"

#include "browser/addresstext.h"
#include "browser/browserpanel.h"
#include "catalogue/cataloguemenus.h"
#include "common/windowsframe.h"
#include "defaultbrowser.h"
#include "help/aboutmenu.h"
#include "menubarstyle.h"
#include "sitecorner.h"
#include "x11frame.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include <optional>

namespace {

// The display is the primary monitor, wherever it stands among the others: on Windows it always
// starts at (0, 0), on X11 it may start anywhere.
QRect primaryDisplay()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QSize primaryDisplaySize()
{
    return primaryDisplay().size();
}

// The primary monitor in the screen's own pixels. Qt keeps a screen's corner in those and scales
// only its size, so at a fractional scale this can be a pixel off, never more.
QRect primaryDisplayInScreenPixels()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect geometry = screen->geometry();
    return { geometry.topLeft(), (QSizeF(geometry.size()) * screen->devicePixelRatio()).toSize() };
}

// The window's outer rectangle in the measure its window system places it by: on Windows the
// window rectangle, DWM's invisible borders included, which Qt's frame geometry leaves out; on
// X11 the screen's own pixels.
std::optional<QRect> nativeOuterGeometry(const QWindow *window)
{
    return WindowsFrame::isAvailable() ? WindowsFrame::outerGeometry(window)
                                       : X11Frame::outerGeometry(window);
}

void requestNativeOuterGeometry(const QWindow *window, const QRect &outer)
{
    if (WindowsFrame::isAvailable())
        WindowsFrame::requestOuterGeometry(window, outer);
    else
        X11Frame::requestOuterGeometry(window, outer);
}

QRect nativePrimaryDisplay()
{
    return WindowsFrame::isAvailable() ? WindowsFrame::primaryDisplay()
                                       : primaryDisplayInScreenPixels();
}

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(u"wayland");
}

// What the window system's frame adds round the window's client area: zero until the window
// manager has framed it (on X11, once it has been mapped and reparented).
QMargins frameMarginsOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

Qt::KeyboardModifiers countedModifiers(const QKeyEvent *event)
{
    return event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

// The browser's keys: a command for the page shown, or none.
std::optional<BrowserEngine::Command> browserCommandFor(int key, Qt::KeyboardModifiers modifiers)
{
    using Command = BrowserEngine::Command;
    const bool ctrl = modifiers == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_F5:
        if (modifiers == Qt::NoModifier)
            return Command::Reload;
        break;
    case Qt::Key_R:
        if (ctrl)
            return Command::Reload;
        break;
    case Qt::Key_Left:
        if (modifiers == Qt::AltModifier)
            return Command::Back;
        break;
    case Qt::Key_Right:
        if (modifiers == Qt::AltModifier)
            return Command::Forward;
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Plus is Shift+= on many keyboards.
        if (ctrl || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
            return Command::ZoomIn;
        break;
    case Qt::Key_Minus:
        if (ctrl)
            return Command::ZoomOut;
        break;
    case Qt::Key_0:
        if (ctrl)
            return Command::ZoomReset;
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

MainWindow::MainWindow(const Settings &settings, const BrowserEngineFactory &engineFactory,
                       QWidget *parent)
    : QMainWindow(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("MainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Windows gives this a border that cannot be dragged (Qt then drops the maximize box, which
    // showOverDisplay() puts back); elsewhere the hint is ignored and keepDisplayRectangle() puts
    // the size back after an edge drag.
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
    connect(m_panel, &BrowserPanel::addressChanged, this,
            [this](const QUrl &address) { m_siteCorner->setSite(siteOf(address)); });
    m_siteCorner->setSite(siteOf(QUrl(m_settings.spaceHomeAddress)));

    qApp->installEventFilter(this);
    onCreated();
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
        m_panel->setUrl(itemScriptFor(*item));
}

void MainWindow::enterMenuBar()
{
    // F10 does what Alt alone does, and Qt has no call for it: the bar takes the keyboard when
    // the window sees Alt go down and up with nothing in between, and gives it back to where it
    // was. (A key event of Alt itself holds the modifiers from before it, so none here.)
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(this, &release);
}

void MainWindow::showOverDisplay()
{
    if (onWayland()) {
        // A Wayland client can neither place itself nor learn its frame: maximized is the
        // nearest it comes to covering the display, and what a window that can be sized gets.
        showMaximized();
        return;
    }
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        setWindowState(windowState()
                       & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    // The fixed border costs the maximize box on Windows; it comes back without a thick frame.
    // The native window is made for it, so its frame is known before the size is set.
    WindowsFrame::addMaximizeBox(this);
    const QRect display = primaryDisplay();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setScreen(screen);
    if (frameGeometry() != display) {
        // Before the window manager has framed the window its frame is not known; the size is
        // put right by keepDisplayRectangle() once it is.
        move(display.topLeft());
        resize(display.size().shrunkBy(frameMarginsOf(this)));
    }
    m_placed = true;
    show();
    // Windows shows the window at once, where Qt's rectangle put it: the rule's own rectangle
    // follows from here.
    if (WindowsFrame::isAvailable())
        keepDisplayRectangle();
}

void MainWindow::scheduleDestroy()
{
    // deleteLater, not close(): the action that asked returns first, and no close request is made.
    deleteLater();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    keepDisplayRectangle();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // On X11 the frame becomes known when the window manager reparents the window, which moves
    // it but need not resize it.
    keepDisplayRectangle();
}

void MainWindow::keepDisplayRectangle()
{
    if (!m_placed || !isVisible()
        || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // Where Qt's pixels are not the screen's, its frame sizes are rounded and cannot be the
    // measure; the screen's own pixels are. On Windows Qt's frame leaves out the invisible
    // borders that the window rectangle counts.
    if (screenPixelsDiffer()) {
        keepDisplayInScreenPixels();
        return;
    }
    const QSize display = primaryDisplaySize();
    const QSize outer = frameGeometry().size();
    if (outer != display) {
        if (outer == m_lastCorrected)
            return;
        m_lastCorrected = outer;
        resize(size() + (display - outer));
        return;
    }
    m_lastCorrected = QSize();
}

bool MainWindow::screenPixelsDiffer() const
{
    return WindowsFrame::isAvailable() || (X11Frame::isAvailable() && devicePixelRatio() != 1.0);
}

void MainWindow::keepDisplayInScreenPixels()
{
    const std::optional<QRect> outer = nativeOuterGeometry(windowHandle());
    if (!outer)
        return;
    const QRect display = nativePrimaryDisplay();
    // Only the size is kept: the window may be moved by its title bar like any other.
    const QRect wanted(outer->topLeft(), display.size());
    if (*outer == wanted) {
        m_screenPixelCorrections = 0;
        return;
    }
    // A window manager that keeps its own idea is left alone after a few tries, not fought.
    if (m_screenPixelCorrections >= 3)
        return;
    ++m_screenPixelCorrections;
    // At first show the frame goes to the display's corner as well.
    requestNativeOuterGeometry(windowHandle(), m_placedInScreenPixels ? wanted : display);
    m_placedInScreenPixels = true;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto *target = static_cast<QWidget *>(watched);
    // The menu bar has the keyboard only while the user steps through it (after Alt, or after
    // backing out of an open menu); there Esc leaves the menus, as a menu loop would, and must
    // not close the window.
    if ((target != this && !isAncestorOf(target)) || target == menuBar())
        return QMainWindow::eventFilter(watched, event);

    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = countedModifiers(key);
    switch (key->key()) {
    case Qt::Key_Escape:
        if (modifiers == Qt::NoModifier) {
            close();
            return true;
        }
        break;
    case Qt::Key_F10:
        if (modifiers == Qt::NoModifier) {
            enterMenuBar();
            return true;
        }
        break;
    default:
        if (const auto command = browserCommandFor(key->key(), modifiers)) {
            m_panel->run(*command);
            return true;
        }
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
