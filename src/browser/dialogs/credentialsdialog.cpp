// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "credentialsdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CredentialsDialog::CredentialsDialog(const QString &host, const QString &realm, bool proxy,
                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("credentialsDialog"));
    setWindowTitle(QStringLiteral("需要登录"));
    auto *layout = new QVBoxLayout(this);
    // The program's own words name who asks; what the server wrote stays apart, marked as the
    // site's, since anyone can put anything there.
    auto *label = new QLabel(proxy ? QStringLiteral("代理服务器 %1 要求输入用户名和密码。").arg(host)
                                   : QStringLiteral("网站 %1 要求输入用户名和密码。").arg(host),
                             this);
    label->setObjectName(QStringLiteral("message"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    // Spoken with the caption as the dialog opens, the site's words marked as the site's.
    QString description = label->text();
    if (!realm.isEmpty()) {
        auto *intro = new QLabel(QStringLiteral("以下是该网站自己写的话，并非 Marovine 所说："), this);
        intro->setTextFormat(Qt::PlainText);
        intro->setWordWrap(true);
        layout->addWidget(intro);
        auto *site = new QLabel(realm, this);
        site->setObjectName(QStringLiteral("realm"));
        site->setTextFormat(Qt::PlainText);
        site->setWordWrap(true);
        site->setFrameShape(QFrame::StyledPanel);
        site->setMargin(6);
        intro->setBuddy(site);
        layout->addWidget(site);
        description += u'\n' + intro->text() + realm;
    }
    setAccessibleDescription(description);

    auto *form = new QFormLayout;
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("user"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("密码："), m_password);
    layout->addLayout(form);

    m_suppress = new QCheckBox(QStringLiteral("禁止此页再要求登录"), this);
    m_suppress->setObjectName(QStringLiteral("suppress"));
    m_suppress->hide();
    layout->addWidget(m_suppress);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("登录"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString CredentialsDialog::user() const
{
    return m_user->text();
}

QString CredentialsDialog::password() const
{
    return m_password->text();
}

void CredentialsDialog::offerToSuppress()
{
    m_suppressOffered = true;
    m_suppress->show();
}

bool CredentialsDialog::suppressChosen() const
{
    return m_suppressOffered && m_suppress->isChecked();
}
