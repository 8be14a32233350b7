// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "nopagenotice.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NoPageNotice::NoPageNotice(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noPageNotice"));
    setAutoFillBackground(true);
    // The panel's white, as a page of the program's own would be.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    auto *title = new QLabel(heading(), this);
    title->setObjectName(QStringLiteral("heading"));
    title->setTextFormat(Qt::PlainText);
    QFont larger = title->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    larger.setBold(true);
    title->setFont(larger);
    auto *text = new QLabel(explanation(), this);
    text->setObjectName(QStringLiteral("explanation"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    m_reload = new QPushButton(QStringLiteral("重新加载"), this);
    m_reload->setObjectName(QStringLiteral("reload"));
    // Enter as well as Space, as on a page's button.
    m_reload->setAutoDefault(true);
    connect(m_reload, &QPushButton::clicked, this, &NoPageNotice::reloadRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(m_reload, 0, Qt::AlignLeft);
    layout->addStretch();
}

QString NoPageNotice::heading()
{
    return QStringLiteral("无法显示此页面");
}

QString NoPageNotice::explanation()
{
    return QStringLiteral("显示网页的进程无法启动，或启动后随即退出。可能是内存或地址空间不足、"
                          "共享内存已满，或找不到字体。");
}
