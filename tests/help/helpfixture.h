// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef HELPFIXTURE_H
#define HELPFIXTURE_H

#include "app/mainwindow.h"
#include "app/settings.h"
#include "defaultbrowserrecorder.h"
#include "fakebrowserengine.h"
#include "menupointer.h"

#include "toolrun.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

// A real main window over a recording engine, shown on the test display. The recorder outlives
// the window, so the maker's page the window opens when it goes is recorded, not opened.
struct ShownMainWindow
{
    static Settings settings()
    {
        return { u"http://127.0.0.1:1/space.html"_s, u"https://maker.example.org/"_s };
    }

    DefaultBrowserRecorder defaultBrowser;
    std::shared_ptr<FakeBrowserEngine::Log> log = std::make_shared<FakeBrowserEngine::Log>();
    // Guarded: 退出 destroys the window on its own.
    QPointer<MainWindow> window;

    ShownMainWindow() = default;
    ShownMainWindow(const ShownMainWindow &) = delete;
    ShownMainWindow &operator=(const ShownMainWindow &) = delete;
    ~ShownMainWindow() { delete window.data(); }

    bool show()
    {
        window = new MainWindow(settings(), FakeBrowserEngine::factory(log));
        if (!window->isLoaded())
            return false;
        window->showOverDisplay();
        return QTest::qWaitForWindowExposed(window.data());
    }

    QAction *aboutTitle() const
    {
        const QList<QAction *> titles = window->menuBar()->actions();
        return titles.isEmpty() ? nullptr : titles.last();
    }

    // False when the display is too narrow for all the titles and 关于软件 has gone into the
    // bar's overflow button, out of reach of a click on its title.
    bool aboutTitleOnTheBar() const
    {
        QMenuBar *bar = window->menuBar();
        const QRect title = bar->actionGeometry(aboutTitle());
        return title.isValid() && bar->rect().contains(title);
    }

    // Where a click on the title of the last menu lands, in the window's own coordinates.
    QPoint aboutTitleCentre() const
    {
        QMenuBar *bar = window->menuBar();
        return bar->mapTo(window.data(), bar->actionGeometry(aboutTitle()).center());
    }

    // Opens "关于软件" by a click on its title; the drop-down, or nullptr when none opened.
    QMenu *openAboutMenu() const
    {
        clickAboutTitle();
        QMenu *menu = aboutTitle()->menu();
        return QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
    }

    // Clicks the entry named objectName in the open drop-down; returns once the click has been
    // handled, after whatever the entry's action waited for.
    static bool clickEntry(QMenu *menu, const QString &objectName)
    {
        QAction *entry = menu->findChild<QAction *>(objectName);
        return clickMenuEntry(menu, entry);
    }

    // A press and release there, through the window system layer like real input, so that what
    // blocks real input blocks it too.
    void clickAboutTitle() const
    {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, aboutTitleCentre());
    }
};

// Gives the X input focus to a window from outside the program, as a task switcher would.
inline bool focusFromOutside(QWidget *window)
{
    return runTool(u"xdotool"_s,
                   { u"windowfocus"_s, u"--sync"_s, QString::number(window->winId()) })
            .ok();
}

#endif // HELPFIXTURE_H
