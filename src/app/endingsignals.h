// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef ENDINGSIGNALS_H
#define ENDINGSIGNALS_H

#include <QObject>

QT_BEGIN_NAMESPACE
class QSocketNotifier;
QT_END_NAMESPACE

// While it lives, SIGTERM (a logout, kill), SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal
// gone) ask the application to quit, as the end of the session does: the windows close and the
// event loop ends with 0. The handler only writes a byte into a pipe; the quit comes from the
// event loop. SIGQUIT is left alone, so it still dumps core. On going, the signals are handled as
// they were before. A GUI program on Windows gets none of these, so there it does nothing.
class EndingSignals : public QObject
{
    Q_OBJECT

public:
    explicit EndingSignals(QObject *parent = nullptr);
    ~EndingSignals() override;

private:
    void onSignal();

    QSocketNotifier *m_notifier = nullptr;
};

#endif // ENDINGSIGNALS_H
