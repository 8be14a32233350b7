// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef USAGEWINDOW_H
#define USAGEWINDOW_H

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

QT_BEGIN_NAMESPACE
class QLabel;
class QString;
QT_END_NAMESPACE

// The usage instructions: four lines joined by CR LF CR LF, so that an empty line stands between
// each two of them.
QString usageText();

// The small fixed window with the usage instructions. It handles nothing of its own: reading it
// and closing it is all the user can do.
class UsageWindow : public QDialog
{
    Q_OBJECT

public:
    // Made hidden, centred on the primary display; caption is the main window's caption.
    explicit UsageWindow(const QString &caption, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }

    static QSize outerSize() { return { 426, 211 }; }
    static QRect labelRect() { return { 13, 30, 400, 123 }; }
    // Top-left corner of the outer frame centred on display, the halves truncated toward zero
    // (a display narrower than the window puts the left edge off the display).
    static QPoint centredPosition(const QRect &display);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitOuterFrame();
    void fitWindowRectangle();

    QLabel *m_label = nullptr;
    bool m_frameFitted = false;
    int m_fits = 0;
};

// Shows a new usage window modally and returns once it has been closed: true then, true at once
// when one is open already (it is brought forward instead), false when no window can be made, in
// which case nothing has been shown.
// over is the main window, which it stands above where the window system must be told so.
bool openUsageWindow(const QString &caption, QWidget *over = nullptr);

#endif // USAGEWINDOW_H
