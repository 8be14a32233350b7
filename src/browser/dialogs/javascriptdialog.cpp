// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "javascriptdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

JavaScriptDialog::JavaScriptDialog(Kind kind, const QString &origin, const QString &message,
                                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("pageDialog"));
    setWindowTitle(origin.isEmpty() ? QStringLiteral("网页消息")
                                    : QStringLiteral("%1 上的网页显示").arg(origin));
    auto *layout = new QVBoxLayout(this);
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("message"));
    // A page's text is shown as it is, never as markup of ours.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_message);
    // What a screen reader speaks with the caption as the dialog opens, as for a message box:
    // the label inside is read only when the user goes looking for it.
    setAccessibleDescription(message);
    if (kind == Prompt) {
        m_input = new QLineEdit(this);
        m_input->setObjectName(QStringLiteral("input"));
        layout->addWidget(m_input);
    }
    m_suppress = new QCheckBox(QStringLiteral("禁止此页再显示对话框"), this);
    m_suppress->setObjectName(QStringLiteral("suppress"));
    m_suppress->hide();
    layout->addWidget(m_suppress);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // The keyboard starts where the answer is, not on the offer to stop the page: Space, which
    // answered the dialogs before, must not tick it unseen.
    if (m_input)
        m_input->setFocus();
    else
        ok->setFocus();
    if (kind != Alert)
        buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void JavaScriptDialog::setInput(const QString &text)
{
    if (m_input) {
        m_input->setText(text);
        m_input->selectAll();
    }
}

QString JavaScriptDialog::input() const
{
    return m_input ? m_input->text() : QString();
}

void JavaScriptDialog::offerToSuppress()
{
    m_suppressOffered = true;
    m_suppress->show();
}

bool JavaScriptDialog::suppressChosen() const
{
    return m_suppressOffered && m_suppress->isChecked();
}
