// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef MODALINVIEW_H
#define MODALINVIEW_H

#include <QList>
#include <QObject>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// While a modal box is up, neither it nor the window it stands over stays iconified. Window
// managers offer Iconify for a box whatever its hints say (openbox in every window's menu), and
// iconify the window a box is transient for along with it: the screen is then empty, and with
// no taskbar nothing brings either back, while the box still holds the program. An iconify of
// either is undone at once, and the box gets the keyboard back.
class ModalInView : public QObject
{
    Q_OBJECT

public:
    // Watches box, and over when given, for as long as this lives.
    explicit ModalInView(QWidget *box, QWidget *over = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bringBack();

    QPointer<QWidget> m_box;
    QList<QPointer<QWidget>> m_windows;
    bool m_scheduled = false;
};

#endif // MODALINVIEW_H
