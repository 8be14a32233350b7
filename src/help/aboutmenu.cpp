// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "aboutmenu.h"

#include "centredonprimary.h"
#include "common/modal.h"
#include "usagewindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

using namespace Qt::StringLiterals;

QString antivirusNoticeTitle()
{
    return u"温馨提示:"_s;
}

QString antivirusNoticeText()
{
    return u"此工具使用Quillet编写，被杀毒软件误杀的几率也是最高的，软件绝对无捆绑恶意插件病毒之类"
           u"的，"
           u"大家可以放心使用，使用前建议把杀毒软件退出，使用完了再打开杀毒软件即可。"
           u"如果不放心我真诚的建议您不要使用，免费发布作品不是为了让大家骂的。"_s;
}

QAction *buildAboutMenu(QMenuBar *menuBar)
{
    QMenu *menu = menuBar->addMenu(u"关于软件"_s);
    menu->setObjectName(u"about"_s);

    // Each entry answers on its own triggered signal: the window's dispatch of menu choices
    // looks only for catalogue items.
    QAction *usage = menu->addAction(u"使用方法"_s);
    usage->setObjectName(u"about/usage"_s);
    // The caption is read when chosen, from the window the bar belongs to by then.
    QObject::connect(usage, &QAction::triggered, menuBar,
                     [menuBar] {
                         openUsageWindow(menuBar->window()->windowTitle(), menuBar->window());
                     });

    QAction *notice = menu->addAction(u"报毒声明"_s);
    notice->setObjectName(u"about/antivirusNotice"_s);
    QObject::connect(notice, &QAction::triggered, menuBar,
                     [menuBar] { showAntivirusNotice(menuBar->window()); });

    menu->addSeparator()->setObjectName(u"about/separator"_s);

    QAction *exit = menu->addAction(u"退出"_s);
    exit->setObjectName(u"about/exit"_s);
    return exit;
}

void showAntivirusNotice(QWidget *over)
{
    // No owner: the box stands for the program, not for a window.
    QMessageBox box(QMessageBox::Information, antivirusNoticeTitle(), antivirusNoticeText(),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    // What a screen reader reads with the box's title. Qt 6.4 gives the text only as the label
    // inside the box, Qt 6.8 as the box's value, and Orca speaks neither of those for an alert in
    // every version; the description it speaks in all of them.
    box.setAccessibleDescription(antivirusNoticeText());
    box.setWindowModality(Qt::ApplicationModal);
    // On the primary monitor like the usage window, wherever the pointer is.
    new CentredOnPrimary(&box);
    execModal(box, over);
}
