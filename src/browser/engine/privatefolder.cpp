// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "privatefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString namePrefix = QStringLiteral("Marovine-");
const QString ownerName = QStringLiteral("owner");

// Everything in a folder but its owner's lock, then the lock, then the folder: the lock goes
// before its file does (QLockFile warns when it finds its file gone), and after the rest, so that
// no other copy takes the folder for one left behind meanwhile.
void removeLockedFolder(const QString &path, QLockFile &owner)
{
    QDir folder(path);
    const QFileInfoList entries =
            folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                 | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() == ownerName)
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    owner.unlock();
    folder.removeRecursively();
}

// The folders of copies that are gone: their owner's lock is stale, the process that held it no
// longer runs. A folder with no lock yet may be a copy's that is just starting: it stays.
void removeLeftBehind(const QString &parent)
{
    const QFileInfoList folders =
            QDir(parent).entryInfoList({ namePrefix + u'*' }, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders) {
        const QString ownerPath = folder.filePath() + u'/' + ownerName;
        if (folder.isSymLink() || !QFileInfo::exists(ownerPath))
            continue;
        QLockFile owner(ownerPath);
        // Stale only when its process is gone, however long a copy has run.
        owner.setStaleLockTime(0);
        if (owner.tryLock(0))
            removeLockedFolder(folder.filePath(), owner);
    }
}

QString withTemplate(const QString &parent)
{
    return parent + u'/' + namePrefix + QStringLiteral("XXXXXX");
}

} // namespace

QString PrivateFolder::parentFolder()
{
    // Chosen once, from the environment the process started with: a folder that a test's
    // environment points to for a while may go before the engine has done with it.
    static const QString parent = [] {
        // Not QStandardPaths::RuntimeLocation: it makes a folder of its own where the variable
        // is not set, and warns.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QFileInfo info(runtime);
        if (!runtime.isEmpty() && info.isDir() && info.isWritable())
            return info.absoluteFilePath();
        return QDir::tempPath();
    }();
    return parent;
}

PrivateFolder::PrivateFolder() : m_folder(withTemplate(parentFolder()))
{
    removeLeftBehind(parentFolder());
    if (!m_folder.isValid())
        return;
    // Removed here, without QTemporaryDir's warning when something in it could not go: the
    // next copy takes away what is left.
    m_folder.setAutoRemove(false);
    auto owner = std::make_unique<QLockFile>(m_folder.filePath(ownerName));
    if (owner->tryLock(0))
        m_owner = std::move(owner);
}

PrivateFolder::~PrivateFolder()
{
    if (!m_folder.isValid())
        return;
    if (m_owner) {
        removeLockedFolder(m_folder.path(), *m_owner);
        m_owner.reset();
    } else {
        QDir(m_folder.path()).removeRecursively();
    }
}
