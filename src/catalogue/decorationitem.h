// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef DECORATIONITEM_H
#define DECORATIONITEM_H

#include <QStringView>

#include <array>
#include <string_view>

// One decoration of the catalogue: the caption of its menu entry and the seven integers the
// space page's space_addItem takes, in order. The program gives the integers no meaning; it only
// passes them on, so they are kept exactly as the service defines them.
class DecorationItem
{
public:
    using Args = std::array<qint32, 7>;

    constexpr DecorationItem(std::u16string_view caption, const Args &args)
        : m_caption(caption), m_args(args)
    {
    }

    QStringView caption() const
    {
        return QStringView(m_caption.data(), qsizetype(m_caption.size()));
    }
    constexpr const Args &args() const { return m_args; }

private:
    std::u16string_view m_caption;
    Args m_args {};
};

#endif // DECORATIONITEM_H
