// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef DECORATIONCATALOGUE_H
#define DECORATIONCATALOGUE_H

#include "decorationcategory.h"

#include <QtCore/qglobal.h>

#include <span>

// The fixed catalogue of free decorations, built into the program. There is one instance, reached
// through instance(); what it hands out are references into constant data.
class DecorationCatalogue
{
    Q_DISABLE_COPY_MOVE(DecorationCatalogue)

public:
    static const DecorationCatalogue &instance();

    constexpr std::span<const DecorationCategory> categories() const { return m_categories; }
    constexpr int count() const { return int(m_categories.size()); }

    // position 1 to count(); nullptr outside
    constexpr const DecorationCategory *category(int position) const
    {
        return position >= 1 && position <= count() ? &m_categories[size_t(position - 1)] : nullptr;
    }

    // category 1 to count(), item 1 to that category's count(); nullptr outside
    constexpr const DecorationItem *item(int category, int item) const
    {
        const DecorationCategory *c = this->category(category);
        return c ? c->item(item) : nullptr;
    }

private:
    constexpr explicit DecorationCatalogue(std::span<const DecorationCategory> categories)
        : m_categories(categories)
    {
    }

    std::span<const DecorationCategory> m_categories;
};

#endif // DECORATIONCATALOGUE_H
