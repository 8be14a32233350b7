#ifndef ABOUTMENU_H
#define ABOUTMENU_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QMenuBar;
QT_END_NAMESPACE

// Appends "关于软件", the last menu of the bar.
void buildAboutMenu(QMenuBar *menuBar);

#endif // ABOUTMENU_H
