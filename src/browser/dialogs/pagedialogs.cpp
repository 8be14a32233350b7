// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pagedialogs.h"

#include "common/keyboardfocus.h"
#include "common/windowsystem.h"
#include "browser/windows/registrykeystate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

namespace {

QList<QPointer<QDialog>> &runningDialogs()
{
    static QList<QPointer<QDialog>> dialogs;
    return dialogs;
}

QList<std::function<void()>> &afterDialogs()
{
    static QList<std::function<void()>> waiting;
    return waiting;
}

// Calls back when the watched window is minimized or restored.
class WindowStateWatch : public QObject
{
public:
    WindowStateWatch(QWidget *window, std::function<void()> changed)
        : m_window(window), m_changed(std::move(changed))
    {
        window->installEventFilter(this);
    }
    ~WindowStateWatch() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show)
            m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_changed;
};

} // namespace

int runPageDialog(QDialog *dialog, QWidget *page)
{
    if (!dialog)
        return QDialog::Rejected;
    const QPointer<QDialog> guard(dialog);
    const QPointer<QWidget> pageGuard(page);
    const bool pageWasEnabled = page && page->isEnabled();
    // Where the keyboard was in the page's window: the element of the page goes back to it
    // afterwards, as after a menu, rather than staying on whatever Qt moved it to while the page
    // could take no input.
    const QPointer<QWidget> hadFocus = page ? page->window()->focusWidget() : nullptr;
    if (page) {
        const QPointer<QWidget> dialogFocus = dialog->focusWidget();
        page->setEnabled(false);
        // In a window a page opened, the page's view is the window itself, and the dialog, a
        // window of the view's, went disabled with it, its focus lost: a window may be enabled
        // under a disabled parent.
        if (!dialog->isEnabled()) {
            dialog->setEnabled(true);
            if (dialogFocus)
                dialogFocus->setFocus();
        }
    }
    drawKeyboardFocus(dialog);

    dialog->setWindowModality(Qt::NonModal);
    runningDialogs().append(guard);
    QEventLoop loop;
    bool finished = false;
    // Whether the user answered it in the program: only then does the keyboard come back to
    // the page's window (and not from a program the user went on to meanwhile).
    bool answeredHere = false;
    QObject::connect(dialog, &QDialog::finished, &loop, [&loop, &finished, &answeredHere, dialog] {
        finished = true;
        answeredHere = dialog->isActiveWindow()
                || QGuiApplication::applicationState() == Qt::ApplicationActive;
        loop.quit();
    });
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);

    // Nothing pops up alone on the desktop while the window is minimized: the dialog waits
    // until the window is back (or the window goes, which rejects it).
    const QPointer<QWidget> window = page ? page->window() : nullptr;
    if (window && window->isMinimized()) {
        WindowStateWatch watch(window, [&loop, window] {
            if (!window || !window->isMinimized())
                loop.quit();
        });
        QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
    }

    if (guard && !finished) {
        // The keyboard stays with the program the user is in: the dialog shows behind it and the
        // window asks for attention, and it takes the keyboard once the user comes back.
        if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
        } else {
            dialog->setAttribute(Qt::WA_ShowWithoutActivating);
            dialog->show();
            // The window is on the screen already; the dialog is not yet.
            if (window)
                QApplication::alert(window);
            QObject::connect(qApp, &QGuiApplication::applicationStateChanged, dialog,
                             [dialog](Qt::ApplicationState state) {
                                 if (state == Qt::ApplicationActive && dialog->isVisible()) {
                                     dialog->raise();
                                     dialog->activateWindow();
                                 }
                             });
        }
        loop.exec(QEventLoop::DialogExec);
    }
    runningDialogs().removeAll(guard);
    runningDialogs().removeAll(nullptr);
    if (runningDialogs().isEmpty()) {
        for (const std::function<void()> &done : std::exchange(afterDialogs(), {}))
            done();
    }

    if (pageGuard && pageWasEnabled)
        pageGuard->setEnabled(true);
    if (answeredHere && window && window->isVisible() && hadFocus && hadFocus->isEnabled()
        && hadFocus->window() == window) {
        // As from the program's other dialogs (execModal): not every window manager gives the
        // keyboard back from a dialog, and on X11 without one nothing does. A Wayland compositor
        // does it itself, and a Wayland client may not ask.
        if (!onWayland() && !window->isActiveWindow())
            window->activateWindow();
        // The page's view names its focused element to assistive technology as the focus comes
        // back to it (EngineView).
        hadFocus->setFocus(Qt::OtherFocusReason);
    }
    if (!guard)
        return QDialog::Rejected;
    const int result = dialog->result();
    dialog->hide();
    dialog->deleteLater();
    return result;
}

void keepNoFileDialogState()
{
#ifdef Q_OS_UNIX
    // Writes to a path below a device fail quietly.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
#elif defined(Q_OS_WIN)
    // The shell's own file dialog keeps the folders and names it saw in the registry
    // (ComDlg32's OpenSavePidlMRU and LastVisitedPidlMRU); Qt's writes only its own state, which
    // fileDialogStateKeeper() takes back.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
#endif
}

std::function<void()> fileDialogStateKeeper()
{
    // On Windows QSettings' native format is the registry, which no path can move: the state is
    // put back as it was instead. Elsewhere keepNoFileDialogState() has sent it nowhere.
    const auto state = std::make_shared<RegistryKeyState>(
            QStringLiteral("Software\\QtProject\\OrganizationDefaults\\FileDialog"));
    return [state] { state->restore(); };
}

QFileDialog *makeSaveDialog(const QString &caption, const QString &fileName,
                            const QString &filter, QWidget *parent)
{
    keepNoFileDialogState();
    // QFileDialog writes its state when it goes, before QObject::destroyed.
    const std::function<void()> putBack = fileDialogStateKeeper();
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString folder = QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
    auto *dialog = new QFileDialog(parent, caption, QDir(folder).filePath(fileName), filter);
    dialog->setObjectName(QStringLiteral("saveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QObject::connect(dialog, &QObject::destroyed, putBack);
    return dialog;
}

QFileDialog *makeUploadDialog(QFileDialog::FileMode mode, const QStringList &nameFilters,
                              QWidget *parent)
{
    keepNoFileDialogState();
    const std::function<void()> putBack = fileDialogStateKeeper();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString folder = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    const bool folders = mode == QFileDialog::Directory;
    auto *dialog = new QFileDialog(parent,
                                   folders ? QStringLiteral("选择要上传的文件夹")
                                           : QStringLiteral("选择要上传的文件"),
                                   folder);
    dialog->setObjectName(QStringLiteral("uploadDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(mode);
    if (folders)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    else if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    QObject::connect(dialog, &QObject::destroyed, putBack);
    return dialog;
}

bool pageDialogsRunning()
{
    return !runningDialogs().isEmpty();
}

void rejectPageDialogs()
{
    const QList<QPointer<QDialog>> dialogs = runningDialogs();
    for (const QPointer<QDialog> &dialog : dialogs) {
        if (dialog)
            dialog->reject();
    }
}

void whenPageDialogsEnd(std::function<void()> done)
{
    if (pageDialogsRunning())
        afterDialogs().append(std::move(done));
    else
        done();
}

QList<QDialog *> openPageDialogs()
{
    QList<QDialog *> dialogs;
    for (const QPointer<QDialog> &dialog : std::as_const(runningDialogs())) {
        if (dialog && dialog->isVisible())
            dialogs.append(dialog.data());
    }
    return dialogs;
}
