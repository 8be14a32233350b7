// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PAGEANNOUNCER_H
#define PAGEANNOUNCER_H

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

QT_BEGIN_NAMESPACE
class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;
QT_END_NAMESPACE

// What a screen reader hears of a view's page besides its tree, as in a browser: that a new page
// has the keyboard (its document, as it would of a field), that it has finished loading
// ("载入 <title> 完成"), and the new text of the page's live regions (aria-live, role=status,
// alert or log). The live regions are watched by a script in a world of the program's own, which
// alone can reach the program: the page's scripts can neither call it nor see it, so what is
// heard of them is only the text their live regions show, at most one announcement a second,
// each cut to a few sentences. The announcements need Qt 6.8; before, Qt has no announcement for
// assistive technology, and only the new page's document is named.
class PageAnnouncer : public QObject
{
    Q_OBJECT

public:
    // For every page of the profile: the watching script. Once, before the first page.
    static void prepare(QWebEngineProfile *profile);

    // Announces for the view's page from here on; a child of the view.
    explicit PageAnnouncer(QWebEngineView *view);

    // The longest text announced for a live region, and the time between two.
    static constexpr int maxLength = 200;
    static constexpr int intervalMs = 1000;

    // From the watching script: a live region now shows text; assertive for an alert.
    Q_INVOKABLE void liveRegionChanged(const QString &text, bool assertive);

private:
    void tellOfTheNewPage();
    void checkForTheNewPage();
    void announce(const QString &text, bool assertive);
    void sendPending();

    QPointer<QWebEngineView> m_view;
    QWebChannel *m_channel = nullptr;
    QElapsedTimer m_lastLiveRegion;
    QTimer m_pendingTimer;
    QTimer m_newPageTimer;
    int m_newPageChecks = 0;
    QString m_pending;
    bool m_pendingAssertive = false;
};

#endif // PAGEANNOUNCER_H
