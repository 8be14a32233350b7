// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef NOPAGENOTICE_H
#define NOPAGENOTICE_H

#include <QWidget>

QT_BEGIN_NAMESPACE
class QPushButton;
QT_END_NAMESPACE

// What the panel shows, over the page, while the engine cannot draw one: the process that draws
// pages cannot start or does not keep running. A plain widget of the program's, so that it
// shows with no renderer at all, where a page of the program's own could not.
class NoPageNotice : public QWidget
{
    Q_OBJECT

public:
    explicit NoPageNotice(QWidget *parent = nullptr);

    QPushButton *reloadButton() const { return m_reload; }

    static QString heading();
    static QString explanation();

Q_SIGNALS:
    void reloadRequested();

private:
    QPushButton *m_reload = nullptr;
};

#endif // NOPAGENOTICE_H
