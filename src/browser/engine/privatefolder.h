// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PRIVATEFOLDER_H
#define PRIVATEFOLDER_H

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A folder of the program's own for what the engine cannot help writing while the program runs
// (a page's databases, caches and service workers, even off the record): in the user's runtime
// folder, which only the user can read, lives in memory and goes at logout, or in the temporary
// folder where there is none. It goes with this object, everything in it included. What a copy
// of the program that was killed left behind is taken away as the next copy makes its own; a
// copy that runs keeps its folder locked.
class PrivateFolder
{
public:
    PrivateFolder();
    ~PrivateFolder();

    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    // False when no folder could be made.
    bool isValid() const { return m_owner != nullptr; }
    QString path() const { return m_folder.path(); }

    // Where the folders are made: the runtime folder, or the temporary one, as the first call
    // finds them (before QApplication, as the program starts).
    static QString parentFolder();

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QLockFile> m_owner;
};

#endif // PRIVATEFOLDER_H
