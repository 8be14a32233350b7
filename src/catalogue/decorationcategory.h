// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef DECORATIONCATEGORY_H
#define DECORATIONCATEGORY_H

#include "decorationitem.h"

#include <QStringView>

#include <span>
#include <string_view>

// One menu's worth of decorations: its title and its items in menu order.
class DecorationCategory
{
public:
    constexpr DecorationCategory(std::u16string_view caption, std::span<const DecorationItem> items)
        : m_caption(caption), m_items(items)
    {
    }

    QStringView caption() const
    {
        return QStringView(m_caption.data(), qsizetype(m_caption.size()));
    }
    constexpr std::span<const DecorationItem> items() const { return m_items; }
    constexpr int count() const { return int(m_items.size()); }

    // position 1 to count(); nullptr outside
    constexpr const DecorationItem *item(int position) const
    {
        return position >= 1 && position <= count() ? &m_items[size_t(position - 1)] : nullptr;
    }

private:
    std::u16string_view m_caption;
    std::span<const DecorationItem> m_items;
};

#endif // DECORATIONCATEGORY_H
