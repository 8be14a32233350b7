// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef SAFEFILENAME_H
#define SAFEFILENAME_H

#include <QString>

// Which file system's rules a name must follow: both can be asked for on any system, so that
// each is tested everywhere.
enum class FileNameRules { Unix, Windows };

#ifdef Q_OS_WIN
inline constexpr FileNameRules nativeFileNameRules = FileNameRules::Windows;
#else
inline constexpr FileNameRules nativeFileNameRules = FileNameRules::Unix;
#endif

// A file name a page offers (a download's, a page's title) as the save dialog may offer it to the
// user: the name of a file in the folder the user picks, that reads as what it is. Control
// characters and the ones that turn text round go (a name would otherwise show its extension
// reversed), and so do the folders in front of it and its leading dots (it would name another
// folder's file, or a hidden one beside the user's own). Under Windows' rules the characters
// Windows refuses become "_", trailing dots and blanks go (Windows drops them itself, and the
// extension before them would be the real one), and a device name (CON, NUL, COM1, …, with or
// without an extension) gets a "_" in front. What is left of nothing is "下载".
QString safeFileName(const QString &offered, FileNameRules rules = nativeFileNameRules);

#endif // SAFEFILENAME_H
