// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ENGINETEARDOWN_H
#define ENGINETEARDOWN_H

#include <QList>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QWebEngineProfile;
QT_END_NAMESPACE

class EngineView;

// Deletes the views of the engine's pages and then their profile: at once, or, while a page is
// waiting in one of its dialogs, once the last dialog has returned.
void tearDownEngine(const QList<QPointer<EngineView>> &views, QWebEngineProfile *profile);

#endif // ENGINETEARDOWN_H
