// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cataloguemenus.h"

#include "decorationcatalogue.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// What an entry carries: the item's place in the catalogue. A type of its own, so that no other
// action's data can be taken for a catalogue item.
struct CataloguePosition
{
    int category = 0;
    int item = 0;
};

} // namespace

void buildCatalogueMenus(QMenuBar *menuBar)
{
    const DecorationCatalogue &catalogue = DecorationCatalogue::instance();
    for (int c = 1; c <= catalogue.count(); ++c) {
        const DecorationCategory &category = *catalogue.category(c);
        QMenu *menu = menuBar->addMenu(category.caption().toString());
        menu->setObjectName(u"catalogue/%1"_s.arg(c));
        for (int i = 1; i <= category.count(); ++i) {
            QAction *entry = menu->addAction(category.item(i)->caption().toString());
            entry->setObjectName(u"catalogue/%1/%2"_s.arg(c).arg(i));
            entry->setData(QVariant::fromValue(CataloguePosition { c, i }));
        }
    }
}

const DecorationItem *catalogueItemFor(const QAction *action)
{
    if (!action)
        return nullptr;
    const QVariant data = action->data();
    if (data.metaType() != QMetaType::fromType<CataloguePosition>())
        return nullptr;
    const auto position = data.value<CataloguePosition>();
    return DecorationCatalogue::instance().item(position.category, position.item);
}

QString itemScriptFor(const DecorationItem &item)
{
    QString script = u"javascript:window.top.space_addItem("_s;
    const DecorationItem::Args &args = item.args();
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            script += u',';
        script += QString::number(args[i]);
    }
    script += u");"_s;
    return script;
}
