// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwindow.h"

#include "browser/browserpanel.h"
#include "catalogue/cataloguemenus.h"
#include "defaultbrowser.h"
#include "help/aboutmenu.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

namespace {

QSize primaryDisplaySize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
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

} // namespace

MainWindow::MainWindow(const Settings &settings, const BrowserEngineFactory &engineFactory,
                       QWidget *parent)
    : QMainWindow(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("MainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Windows gives this a border that cannot be dragged while maximize still works; elsewhere
    // the hint is ignored and keepDisplayRectangle() puts the size back after an edge drag.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(m_settings.windowCaption());
    setGeometry(designedRect());

    buildCatalogueMenus(menuBar());
    QAction *exit = buildAboutMenu(menuBar());
    connect(exit, &QAction::triggered, this, &MainWindow::scheduleDestroy);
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

void MainWindow::showOverDisplay()
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        setWindowState(windowState()
                       & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    const QRect display(QPoint(0, 0), primaryDisplaySize());
    if (frameGeometry() != display) {
        // Before the window manager has framed the window its frame is not known; the size is
        // put right by keepDisplayRectangle() once it is.
        move(0, 0);
        resize(display.size().shrunkBy(frameMarginsOf(this)));
    }
    m_placed = true;
    show();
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
    const QSize display = primaryDisplaySize();
    const QSize outer = frameGeometry().size();
    if (outer == display) {
        m_lastCorrected = QSize();
        return;
    }
    if (outer == m_lastCorrected)
        return;
    m_lastCorrected = outer;
    resize(size() + (display - outer));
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
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The panel is the window's only control, so focus has nowhere to go: the key stays out
        // of the page.
        if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)
            return true;
        break;
    case Qt::Key_Escape:
        if (modifiers == Qt::NoModifier) {
            close();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
