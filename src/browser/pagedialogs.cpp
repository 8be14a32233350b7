// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pagedialogs.h"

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

namespace {

QList<QPointer<QDialog>> &runningDialogs()
{
    static QList<QPointer<QDialog>> dialogs;
    return dialogs;
}

} // namespace

int runPageDialog(QDialog *dialog, QWidget *page)
{
    if (!dialog)
        return QDialog::Rejected;
    const QPointer<QDialog> guard(dialog);
    const QPointer<QWidget> pageGuard(page);
    const bool pageWasEnabled = page && page->isEnabled();
    if (page)
        page->setEnabled(false);

    dialog->setWindowModality(Qt::NonModal);
    runningDialogs().append(guard);
    QEventLoop loop;
    QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    loop.exec(QEventLoop::DialogExec);
    runningDialogs().removeAll(guard);
    runningDialogs().removeAll(nullptr);

    if (pageGuard && pageWasEnabled)
        pageGuard->setEnabled(true);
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
    // QFileDialog keeps its folder and history in QSettings' default format, on Windows the
    // registry (HKCU\Software\QtProject). In INI files instead, below the program's own file,
    // where no folder can be made, the writes fail quietly.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QCoreApplication::applicationFilePath());
    // The shell's own file dialog keeps the folders and names it saw in the registry as well
    // (ComDlg32's OpenSavePidlMRU and LastVisitedPidlMRU); Qt's keeps nothing of its own.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
#endif
}

QFileDialog *makeSaveDialog(const QString &caption, const QString &fileName,
                            const QString &filter, QWidget *parent)
{
    keepNoFileDialogState();
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString folder = QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
    auto *dialog = new QFileDialog(parent, caption, QDir(folder).filePath(fileName), filter);
    dialog->setObjectName(QStringLiteral("saveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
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

QList<QDialog *> openPageDialogs()
{
    QList<QDialog *> dialogs;
    for (const QPointer<QDialog> &dialog : std::as_const(runningDialogs())) {
        if (dialog && dialog->isVisible())
            dialogs.append(dialog.data());
    }
    return dialogs;
}
