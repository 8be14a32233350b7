// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef SITECORNER_H
#define SITECORNER_H

#include <QLabel>
#include <QPointer>
#include <QUrl>

QT_BEGIN_NAMESPACE
class QMenuBar;
QT_END_NAMESPACE

// The menu bar's right-hand corner: the site of the page in the panel, read-only, for the eye
// and for a screen reader. It takes only the room the menu titles leave, so it never sends a
// title into the bar's overflow, and shortens the site so that its registrable domain stays
// whole. Where the titles leave too little room for that (large text on a narrow screen), it
// stands on a line of its own under them, at the bar's right end, rather than go.
//
// It is a child of the bar's window, laid over the bar: a menu bar shows assistive technology
// its titles alone, and the corner widget it lays out itself would be out of a screen reader's
// reach.
class SiteCorner : public QLabel
{
    Q_OBJECT

public:
    explicit SiteCorner(QMenuBar *bar);

    void setAddress(const QUrl &address, const QUrl &origin = QUrl());
    QString site() const { return m_site; }
    // What the corner draws, shortened to its width.
    QString shownSite() const;
    // Whether it stands under the titles, on a line of its own.
    bool onLineOfItsOwn() const { return m_ownLine; }

    // Where the last menu title ends, in the bar's coordinates, as the bar lays its titles out.
    static int titlesEnd(const QMenuBar *bar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    int titleHeight() const;

    QPointer<QMenuBar> m_bar;
    QString m_site;
    QString m_host;
    bool m_ownLine = false;
    bool m_placing = false;
};

#endif // SITECORNER_H
