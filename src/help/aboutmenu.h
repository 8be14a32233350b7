// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ABOUTMENU_H
#define ABOUTMENU_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QAction;
class QMenuBar;
class QString;
class QWidget;
QT_END_NAMESPACE

QString antivirusNoticeTitle();
QString antivirusNoticeText();

// Appends "关于软件": 使用方法, 报毒声明, a separator and 退出. Called after the catalogue menus,
// so it is the last menu of the bar. Returns 退出, which does nothing of its own: ending the
// program is the business of the window that owns the bar.
QAction *buildAboutMenu(QMenuBar *menuBar);

// The notice about anti-virus false alarms, modal for the whole program; returns once dismissed.
// over is the main window, which it stands above where the window system must be told so.
void showAntivirusNotice(QWidget *over = nullptr);

#endif // ABOUTMENU_H
