// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef CATALOGUEMENUS_H
#define CATALOGUEMENUS_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QAction;
class QMenuBar;
class QString;
QT_END_NAMESPACE

class DecorationItem;

// Appends the nine catalogue menus to the still empty menu bar. The menus are named
// "catalogue/<category>" and their entries "catalogue/<category>/<item>", positions from 1.
void buildCatalogueMenus(QMenuBar *menuBar);

// The catalogue item an entry stands for, or nullptr when the entry is not a catalogue item.
const DecorationItem *catalogueItemFor(const QAction *action);

// The javascript: address that has the page shown call its own space_addItem with the item's
// integers; choosing an entry hands it to the browser panel's address operation.
QString itemScriptFor(const DecorationItem &item);

#endif // CATALOGUEMENUS_H
