#ifndef HELPFIXTURE_H
#define HELPFIXTURE_H

#include "app/mainwindow.h"
#include "app/settings.h"
#include "defaultbrowserrecorder.h"
#include "fakebrowserengine.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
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
    std::unique_ptr<MainWindow> window;

    bool show()
    {
        window = std::make_unique<MainWindow>(settings(), FakeBrowserEngine::factory(log));
        if (!window->isLoaded())
            return false;
        window->showOverDisplay();
        return QTest::qWaitForWindowExposed(window.get());
    }

    QAction *aboutTitle() const
    {
        const QList<QAction *> titles = window->menuBar()->actions();
        return titles.isEmpty() ? nullptr : titles.last();
    }

    // Where a click on the title of the last menu lands, in the window's own coordinates.
    QPoint aboutTitleCentre() const
    {
        QMenuBar *bar = window->menuBar();
        return bar->mapTo(window.get(), bar->actionGeometry(aboutTitle()).center());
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
    return QProcess::execute(u"xdotool"_s,
                             { u"windowfocus"_s, u"--sync"_s, QString::number(window->winId()) })
            == 0;
}

#endif // HELPFIXTURE_H
