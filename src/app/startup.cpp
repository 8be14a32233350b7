// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "startup.h"

#include "browser/enginecomposition.h"
#include "common/accessibilityupdates.h"
#include "common/config.h"
#include "common/environment.h"
#include "common/modal.h"
#include "defaultbrowser.h"
#include "endingsignals.h"
#include "mainwindow.h"
#include "settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

bool runsAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

// Without a session bus (a bare X session), D-Bus clients in Qt, GLib and the engine start one of
// their own through dbus-launch: it notes itself under ~/.dbus and outlives the program. An
// address that leads nowhere keeps them from it; they go on without a bus, as they would if
// launching one failed.
void startNoSessionBus()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists())
        return;
    setForTheProgram("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#endif
}

} // namespace

void prepareEngineStart()
{
    // The engine writes its set-up (graphics, switches, sandbox) to standard error at every start,
    // which desktop sessions keep on disk. Off unless asked for: rules from QT_LOGGING_RULES or
    // QT_LOGGING_CONF come after these and win.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    if (runsAsRoot())
        setForTheProgram("QTWEBENGINE_DISABLE_SANDBOX", "1");
    startNoSessionBus();
    keepProgramResourcesFromPages();
    chooseEngineStorage();
    // On Linux the engine keeps the page out of the accessibility tree unless told otherwise;
    // with it in, a screen reader reaches the page's fields. The engine builds the tree only
    // once an assistive technology has switched Qt's accessibility on.
#ifdef Q_OS_LINUX
    setForTheProgram("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
#endif
    // Qt::AA_ShareOpenGLContexts is not set here: Qt WebEngine sets it itself when it is loaded.
}

void prepareEngineView()
{
    chooseEngineComposition();
}

void prepareAccessibility()
{
    mendAccessibilityUpdates();
}

void ignoreEngineEnvironment()
{
    unsetForTheProgram("QTWEBENGINE_CHROMIUM_FLAGS");
    unsetForTheProgram("QTWEBENGINE_REMOTE_DEBUGGING");
    unsetForTheProgram("QTWEBENGINE_DISABLE_SANDBOX");
    unsetForTheProgram("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
}

void describeApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Marovine"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MAROVINE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(MAROVINE_APP_ID));
    QIcon icon;
    for (int size : { 16, 32, 48, 64, 128, 256 })
        icon.addFile(QStringLiteral(":/icons/%1x%1/marovine.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

void installQtTranslations(const QLocale &locale)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : { "qtbase", "qtwebengine" }) {
        auto *translator = new QTranslator(qApp);
        // Missing translations leave Qt's texts in English; nothing else depends on them.
        if (translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

int runMarovine(const Settings &settings, const BrowserEngineFactory &engineFactory)
{
    // The program ends when its main window goes, whatever windows the pages have opened.
    QApplication::setQuitOnLastWindowClosed(false);

    auto *window = new MainWindow(settings, engineFactory);
    if (!window->isLoaded()) {
        delete window;
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Marovine"),
                        QStringLiteral(u"无法加载主窗口：无法创建浏览器。"), QMessageBox::Ok);
        execModal(box);
        return -1;
    }
    QObject::connect(window, &QObject::destroyed, qApp, &QCoreApplication::quit);
    window->showOverDisplay();
    const QPointer<MainWindow> alive(window);
    int code = 0;
    {
        // From here on, not before: the engine, as it starts, puts these signals back to their
        // defaults for itself.
        const EndingSignals endingSignals;
        code = QApplication::exec();
    }
    // The loop can also end with the window still there, when the session ends or a signal came;
    // it goes the same way then, maker's home page included.
    delete alive.data();
    return code;
}
