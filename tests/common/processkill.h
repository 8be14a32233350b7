// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PROCESSKILL_H
#define PROCESSKILL_H

#include <QtGlobal>

// Ends another process at once, as a crash would (SIGKILL, or TerminateProcess on Windows); for
// processes the tests did not start themselves, such as the engine's renderers. False when it
// could not be done.
bool killProcess(qint64 pid);

#endif // PROCESSKILL_H
