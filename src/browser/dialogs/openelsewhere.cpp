// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "openelsewhere.h"

#include "pagedialogs.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

bool confirmOpenElsewhere(const QUrl &url, const QString &handler, QWidget *view)
{
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("用其他程序打开"),
                                QStringLiteral("此页面要用其他程序打开下面的地址：\n\n%1\n\n"
                                               "将由%2打开。要打开吗？")
                                        .arg(url.toDisplayString(),
                                             handler.isEmpty()
                                                     ? QStringLiteral("系统为“%1:”地址设定的程序")
                                                               .arg(url.scheme())
                                                     : QStringLiteral("“%1”").arg(handler)),
                                QMessageBox::NoButton, view->window());
    box->setObjectName(QStringLiteral("openElsewhere"));
    box->setTextFormat(Qt::PlainText);
    QPushButton *open = box->addButton(QStringLiteral("打开"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box->setDefaultButton(open);
    const QPointer<QMessageBox> answered(box);
    runPageDialog(box, view);
    return answered && answered->clickedButton() == open;
}
