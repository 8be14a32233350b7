// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ENVIRONMENT_H
#define ENVIRONMENT_H

#include <QtCore/qglobal.h>

#include <functional>

QT_BEGIN_NAMESPACE
class QByteArray;
class QUrl;
QT_END_NAMESPACE

// The one place where the program changes its environment. The variables it sets or clears are
// for itself and the engine it starts; what the user's environment held in each is kept, so that
// every program started for the user (the default browser, a mail program, the handler of any
// other scheme) gets the user's own environment.

// One variable changed for the program and its engine, not for the programs started for the user.
void setForTheProgram(const char *name, const QByteArray &value);
void unsetForTheProgram(const char *name);

// Hands the address to the desktop (QDesktopServices::openUrl), which starts the program for it
// with the environment the program was started with, and with none of the program's open files
// (see startingAProgram()).
void openForTheUser(const QUrl &address);

// Runs start, which starts another program (QProcess::start(), QDesktopServices), so that the
// program started gets no open file of this process but standard input, output and error. The
// engine leaves about twenty of its own open across exec (its zygote's sockets, shared memory,
// its .pak files): a program that inherited them would keep the engine's processes alive as long
// as it runs, the default browser for hours. They are closed on exec for as long as start runs,
// which is when the new process is forked, then left as they were.
void startingAProgram(const std::function<void()> &start);

// Marks every open file but standard input, output and error to be closed on exec. Safe between
// fork and exec (QProcess::setChildProcessModifier()), where nothing the engine opens later can
// slip past it.
void leaveOnlyStandardChannelsOnExec();

#endif // ENVIRONMENT_H
