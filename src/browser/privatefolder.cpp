// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "privatefolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString namePrefix = QStringLiteral("Marovine-");
const QString ownerName = QStringLiteral("owner");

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
            QDir(folder.filePath()).removeRecursively();
    }
}

QString withTemplate(const QString &parent)
{
    return parent + u'/' + namePrefix + QStringLiteral("XXXXXX");
}

} // namespace

QString PrivateFolder::parentFolder()
{
    // Not QStandardPaths::RuntimeLocation: it makes a folder of its own where the variable is
    // not set, and warns.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo info(runtime);
    if (!runtime.isEmpty() && info.isDir() && info.isWritable())
        return info.absoluteFilePath();
    return QDir::tempPath();
}

PrivateFolder::PrivateFolder() : m_folder(withTemplate(parentFolder()))
{
    removeLeftBehind(parentFolder());
    if (!m_folder.isValid())
        return;
    auto owner = std::make_unique<QLockFile>(m_folder.filePath(ownerName));
    if (owner->tryLock(0))
        m_owner = std::move(owner);
}

// The lock goes first, then the folder with everything in it.
PrivateFolder::~PrivateFolder() = default;
