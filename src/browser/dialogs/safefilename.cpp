// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "safefilename.h"

#include <QRegularExpression>
#include <QStringView>

namespace {

bool turnsTextRound(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
            || (c >= 0x2066 && c <= 0x2069);
}

bool isWindowsDevice(const QString &name)
{
    // Windows takes the part before the first dot, blanks at its end left out, for the device.
    static const QRegularExpression device(
            QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9]) *$"),
            QRegularExpression::CaseInsensitiveOption);
    return device.match(name.section(u'.', 0, 0)).hasMatch();
}

} // namespace

QString safeFileName(const QString &offered, FileNameRules rules)
{
    const bool windows = rules == FileNameRules::Windows;
    QString name;
    name.reserve(offered.size());
    for (const char32_t c : QStringView(offered).toUcs4()) {
        // Control characters are the C0 and C1 ones and DEL.
        if (QChar::category(c) == QChar::Other_Control || turnsTextRound(c))
            continue;
        if (QChar::requiresSurrogates(c)) {
            name += QChar(QChar::highSurrogate(c));
            name += QChar(QChar::lowSurrogate(c));
        } else {
            name += QChar(c);
        }
    }

    // Only the last part of a path is a name.
    name = name.section(u'/', -1);
    if (windows) {
        name = name.section(u'\\', -1);
        for (QChar &c : name) {
            if (QStringView(u"<>:\"|?*").contains(c))
                c = u'_';
        }
    }

    qsizetype start = 0;
    while (start < name.size() && (name.at(start) == u'.' || name.at(start).isSpace()))
        ++start;
    qsizetype end = name.size();
    while (end > start
           && (name.at(end - 1).isSpace() || (windows && name.at(end - 1) == u'.')))
        --end;
    name = name.mid(start, end - start);

    if (name.isEmpty())
        return QStringLiteral("下载");
    if (windows && isWindowsDevice(name))
        name.prepend(u'_');
    return name;
}
