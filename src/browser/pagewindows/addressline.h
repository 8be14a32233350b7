// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ADDRESSLINE_H
#define ADDRESSLINE_H

#include <QLineEdit>

QT_BEGIN_NAMESPACE
class QWebEngineView;
QT_END_NAMESPACE

// The read-only line above the page of a window a page opened, with the page's address, as a
// browser's popup windows have: whatever the page shows, the user sees where it comes from.
// It sits at the top of the view itself, which keeps the rest for the page.
class AddressLine : public QLineEdit
{
    Q_OBJECT

public:
    explicit AddressLine(QWebEngineView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showAddress();
    void place();

    QWebEngineView *m_view;
};

#endif // ADDRESSLINE_H
