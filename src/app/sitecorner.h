// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef SITECORNER_H
#define SITECORNER_H

#include <QLabel>

QT_BEGIN_NAMESPACE
class QMenuBar;
QT_END_NAMESPACE

// The menu bar's right-hand corner: the site of the page in the panel, read-only, for the eye
// and for a screen reader. It takes only the room the menu titles leave: where that is short, it
// elides, so it never sends a title into the bar's overflow.
class SiteCorner : public QLabel
{
    Q_OBJECT

public:
    explicit SiteCorner(QMenuBar *bar);

    void setSite(const QString &site);
    QString site() const { return m_site; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the last menu title ends, in the bar's coordinates, as the bar lays its titles out.
    static int titlesEnd(const QMenuBar *bar);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int room() const;
    int titleHeight() const;

    QMenuBar *m_bar;
    QString m_site;
};

#endif // SITECORNER_H
