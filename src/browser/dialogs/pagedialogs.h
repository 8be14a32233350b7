// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PAGEDIALOGS_H
#define PAGEDIALOGS_H

#include <QtCore/qglobal.h>

#include <QFileDialog>
#include <QList>
#include <QStringList>

#include <functional>

QT_BEGIN_NAMESPACE
class QDialog;
class QString;
class QWidget;
QT_END_NAMESPACE

// Every dialog a page brings up (its alerts, sign-in, download place, the question before another
// program opens an address) waits for the user here, and only here.
//
// The dialog is a transient child of the page's own window, but not modal in Qt's sense: a modal
// dialog makes Qt drop the window manager's close request for the window under it, and a page
// would then hold the program. While it is open the page itself takes no input; the window around
// it keeps its close box, its keys and its menus. Once the user has answered, the keyboard goes
// back to where it was in the page's window. The dialog is deleted afterwards (later, so
// that a caller may still read it), or goes with its parent; the result is then Rejected.
// Nothing shows over a minimized window: the dialog waits until it is back. While another program
// has the keyboard, the dialog shows without taking it and asks for attention, and takes it once
// the user is back.
int runPageDialog(QDialog *dialog, QWidget *page);

// The page dialogs open now, innermost last.
QList<QDialog *> openPageDialogs();
// Whether a page dialog is waiting: the engine is then somewhere below, inside a call of its own,
// and its pages must not be deleted yet.
bool pageDialogsRunning();
// Qt's file dialog keeps the folders it visited in a settings file of the user's (on Windows in
// the registry); the program keeps no settings, so from the first file dialog on, settings of
// the user's scope go nowhere. Called before every file dialog is made.
void keepNoFileDialogState();
// Where the settings cannot be sent nowhere (Windows' registry): made before a file dialog, the
// call it returns puts what the dialog wrote back as it was, once the dialog has gone.
std::function<void()> fileDialogStateKeeper();
// A dialog that asks where to save fileName, starting in the user's download folder if there is
// one (it is not made) and in the home folder otherwise, keeping no state.
QFileDialog *makeSaveDialog(const QString &caption, const QString &fileName,
                            const QString &filter, QWidget *parent);

// A dialog that chooses what to upload, in the program's words (Qt's own in the desktop's
// language), starting in the user's pictures folder, or the home folder if there is none; like
// the save dialog, it keeps no settings.
QFileDialog *makeUploadDialog(QFileDialog::FileMode mode, const QStringList &nameFilters,
                              QWidget *parent);

// Rejects every page dialog, as when the window under them goes.
void rejectPageDialogs();
// Calls done once no page dialog is waiting: at once when none is, otherwise as the last one
// returns, still inside the call of the engine's that waited for it.
void whenPageDialogsEnd(std::function<void()> done);

#endif // PAGEDIALOGS_H
