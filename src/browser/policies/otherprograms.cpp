// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "otherprograms.h"

#include <QSet>

bool engineHandlesScheme(const QString &scheme)
{
    static const QSet<QString> schemes {
        QStringLiteral("http"),     QStringLiteral("https"),       QStringLiteral("ws"),
        QStringLiteral("wss"),      QStringLiteral("file"),        QStringLiteral("data"),
        QStringLiteral("blob"),     QStringLiteral("about"),       QStringLiteral("javascript"),
        QStringLiteral("filesystem"), QStringLiteral("view-source"), QStringLiteral("qrc"),
        QStringLiteral("chrome"),   QStringLiteral("chrome-error"), QStringLiteral("devtools"),
    };
    return schemes.contains(scheme.toLower());
}
