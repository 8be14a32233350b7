// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef JAVASCRIPTDIALOG_H
#define JAVASCRIPTDIALOG_H

#include <QDialog>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QLabel;
class QLineEdit;
QT_END_NAMESPACE

// A page's alert, confirm, prompt or leave-page question, captioned with the page's address so
// that it cannot pass for one of the program's own boxes.
class JavaScriptDialog : public QDialog
{
    Q_OBJECT

public:
    enum Kind { Alert, Confirm, Prompt };

    JavaScriptDialog(Kind kind, const QString &origin, const QString &message,
                     QWidget *parent = nullptr);

    void setInput(const QString &text);
    QString input() const;
    // The offer to keep the page from showing more of these.
    void offerToSuppress();
    bool suppressChosen() const;

private:
    QLabel *m_message = nullptr;
    QLineEdit *m_input = nullptr;
    QCheckBox *m_suppress = nullptr;
    bool m_suppressOffered = false;
};

#endif // JAVASCRIPTDIALOG_H
