// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef CENTREDONPRIMARY_H
#define CENTREDONPRIMARY_H

#include <QObject>
#include <QPoint>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// Keeps a window of the program's own making centred on the primary monitor, outer frame and
// all, until the window manager has framed it there; then the user may move it like any other.
// Qt would centre a dialog without a parent on the monitor under the pointer, and by its size
// before the window manager's frame was known.
class CentredOnPrimary : public QObject
{
    Q_OBJECT

public:
    // Watches window, which owns this; call before the window is shown.
    explicit CentredOnPrimary(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centre();

    QWidget *m_window;
    bool m_centring = false;
    bool m_done = false;
    int m_moves = 0;
    int m_framePolls = 0;
    QPoint m_placedAt;
};

#endif // CENTREDONPRIMARY_H
