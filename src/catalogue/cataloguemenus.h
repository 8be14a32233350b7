#ifndef CATALOGUEMENUS_H
#define CATALOGUEMENUS_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QAction;
class QMenuBar;
QT_END_NAMESPACE

class BrowserPanel;
struct DecorationItem;

// Appends the nine catalogue menus to the still empty menu bar.
void buildCatalogueMenus(QMenuBar *menuBar);

// The catalogue item an entry stands for, or nullptr when the entry is not a catalogue item.
const DecorationItem *catalogueItemFor(const QAction *action);

// Hands the item's script to the panel's address operation.
void chooseItem(BrowserPanel &panel, const DecorationItem &item);

#endif // CATALOGUEMENUS_H
