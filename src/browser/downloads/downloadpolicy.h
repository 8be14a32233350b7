// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef DOWNLOADPOLICY_H
#define DOWNLOADPOLICY_H

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QUrl>

QT_BEGIN_NAMESPACE
class QWebEngineDownloadRequest;
class QWebEngineProfile;
class QWidget;
QT_END_NAMESPACE

class EnginePage;

// Whether and where the downloads of a profile's pages go: only just after the user's act, one
// question at a time, in the program's save dialog; nothing of a file from the network is
// written before the user has chosen its place.
class DownloadPolicy : public QObject
{
public:
    // Answers the profile's downloads; goes with the profile.
    explicit DownloadPolicy(QWebEngineProfile *profile);

    // The engine is ending: nothing more is asked or accepted.
    void end() { m_ended = true; }

private:
    void handle(QWebEngineDownloadRequest *download);
    // Asks where to save fileName; the path chosen, or empty.
    QString chooseSavePlace(const QString &fileName, QWidget *view);

    // A download the program asks for again, for the place the user chose.
    struct PlaceChosen
    {
        QPointer<EnginePage> page;
        QUrl url;
        QFileInfo target;
    };
    PlaceChosen m_placeChosen;
    bool m_asking = false;
    bool m_ended = false;
};

#endif // DOWNLOADPOLICY_H
