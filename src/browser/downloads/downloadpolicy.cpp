// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "downloadpolicy.h"

#include "browser/dialogs/pagedialogs.h"
#include "browser/dialogs/safefilename.h"
#include "browser/page/enginepage.h"

#include <QFileDialog>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <utility>

DownloadPolicy::DownloadPolicy(QWebEngineProfile *profile) : QObject(profile)
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadPolicy::handle);
}

void DownloadPolicy::handle(QWebEngineDownloadRequest *download)
{
    auto *page = qobject_cast<EnginePage *>(download->page());
    QWidget *view = page ? QWebEngineView::forPage(page) : nullptr;
    if (page && m_placeChosen.page == page && m_placeChosen.url == download->url()) {
        // Asked for again once the user chose where it goes.
        const QFileInfo target = std::exchange(m_placeChosen, {}).target;
        download->setDownloadDirectory(target.absolutePath());
        download->setDownloadFileName(target.fileName());
        download->accept();
        return;
    }
    // As for windows: only just after the user's click, activating key or choice, one for
    // each, and one question at a time.
    if (!view || m_ended || m_asking || !page->userActions().takeForDownload()) {
        download->cancel();
        return;
    }
    const QString scheme = download->url().scheme();
    if (scheme != QLatin1String("blob") && scheme != QLatin1String("data")
        && scheme != QLatin1String("filesystem")) {
        // The engine writes what it receives into a temporary file while it waits for an answer:
        // a file from the network is given up now and asked for again once the user has chosen
        // a place, so nothing is written before that.
        const QUrl url = download->url();
        const QString name = download->downloadFileName();
        download->cancel();
        const QPointer<EnginePage> asking(page);
        QMetaObject::invokeMethod(
                view,
                [self = QPointer<DownloadPolicy>(this), asking, url, name] {
                    QWidget *shown = self && !self->m_ended && asking
                            ? QWebEngineView::forPage(asking)
                            : nullptr;
                    if (!shown)
                        return;
                    const QString target = self->chooseSavePlace(name, shown);
                    if (target.isEmpty() || !self || !asking || self->m_ended)
                        return;
                    self->m_placeChosen = { asking, url, QFileInfo(target) };
                    asking->download(url, QFileInfo(target).fileName());
                },
                Qt::QueuedConnection);
        return;
    }
    // What the page made itself is in memory already; the engine waits for the answer.
    const QPointer<QWebEngineDownloadRequest> alive(download);
    const QPointer<DownloadPolicy> self(this);
    const QString target = chooseSavePlace(download->downloadFileName(), view);
    // The program may have ended while the user chose, and this engine with it.
    if (!alive || !self || m_ended)
        return;
    if (target.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo chosen(target);
    download->setDownloadDirectory(chosen.absolutePath());
    download->setDownloadFileName(chosen.fileName());
    download->accept();
}

QString DownloadPolicy::chooseSavePlace(const QString &fileName, QWidget *view)
{
    m_asking = true;
    // The name is the page's: as the engine hands it on, it may name another folder's file or
    // show its extension reversed.
    QFileDialog *dialog = makeSaveDialog(QStringLiteral("保存文件"), safeFileName(fileName),
                                         QString(), view->window());
    const QPointer<QFileDialog> answered(dialog);
    const QPointer<DownloadPolicy> self(this);
    const bool accepted = runPageDialog(dialog, view) == QDialog::Accepted;
    if (!self)
        return {};
    m_asking = false;
    const QStringList chosen = answered ? answered->selectedFiles() : QStringList();
    return accepted && !chosen.isEmpty() ? chosen.first() : QString();
}
