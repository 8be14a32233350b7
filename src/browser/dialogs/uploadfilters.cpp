// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "uploadfilters.h"

#include <QMimeDatabase>

namespace {

// The file name patterns of what an <input type=file accept=...> takes: MIME types, kinds such
// as image/*, and extensions.
QStringList uploadPatterns(const QStringList &accepted)
{
    QStringList patterns;
    const QMimeDatabase mimes;
    for (const QString &entry : accepted) {
        const QString type = entry.trimmed().toLower();
        if (type.startsWith(u'.')) {
            patterns << u'*' + type;
        } else if (type.endsWith(QStringLiteral("/*"))) {
            const QString kind = type.chopped(1);
            const QList<QMimeType> all = mimes.allMimeTypes();
            for (const QMimeType &mime : all) {
                if (mime.name().startsWith(kind))
                    patterns << mime.globPatterns();
            }
        } else if (const QMimeType mime = mimes.mimeTypeForName(type); mime.isValid()) {
            patterns << mime.globPatterns();
        }
    }
    patterns.removeDuplicates();
    return patterns;
}

} // namespace

QStringList uploadFilters(const QStringList &accepted)
{
    QStringList filters;
    if (const QStringList patterns = uploadPatterns(accepted); !patterns.isEmpty())
        filters << QStringLiteral("此网页接受的文件 (%1)").arg(patterns.join(u' '));
    filters << QStringLiteral("所有文件 (*)");
    return filters;
}
