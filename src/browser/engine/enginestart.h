// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ENGINESTART_H
#define ENGINESTART_H

// Qt WebEngine ends the whole process when it cannot find its helper process. Looking where it
// will look, first, turns a broken installation into an engine that cannot be created.
// (engineHasRoomToStart(), of browserengine.h, is defined beside it.)
bool helperProcessFound();

#endif // ENGINESTART_H
