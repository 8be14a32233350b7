#include "cataloguemenus.h"

#include <QMenuBar>

void buildCatalogueMenus(QMenuBar *menuBar)
{
    Q_UNUSED(menuBar);
}

const DecorationItem *catalogueItemFor(const QAction *action)
{
    Q_UNUSED(action);
    return nullptr;
}

void chooseItem(BrowserPanel &panel, const DecorationItem &item)
{
    Q_UNUSED(panel);
    Q_UNUSED(item);
}
