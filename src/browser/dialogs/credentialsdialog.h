// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef CREDENTIALSDIALOG_H
#define CREDENTIALSDIALOG_H

#include <QDialog>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QLineEdit;
QT_END_NAMESPACE

// Asks for a user name and password for a site or a proxy that wants them; the site's own text
// (its realm) is shown apart from the program's words, as the site's.
class CredentialsDialog : public QDialog
{
    Q_OBJECT

public:
    CredentialsDialog(const QString &host, const QString &realm, bool proxy,
                      QWidget *parent = nullptr);

    QString user() const;
    QString password() const;
    // The offer to keep the page from asking again.
    void offerToSuppress();
    bool suppressChosen() const;

private:
    QCheckBox *m_suppress = nullptr;
    bool m_suppressOffered = false;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
};

#endif // CREDENTIALSDIALOG_H
