// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef MODALPROBE_H
#define MODALPROBE_H

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs check on the modal widget as soon as a modal loop shows one, then closes that widget if
// check left it open, so that a failed check cannot leave the test waiting in the loop. Make it
// before the call that opens the dialog; it looks on every pass of the event loop until one
// shows, and stops looking when it goes out of scope.
class ModalProbe
{
public:
    explicit ModalProbe(std::function<void(QWidget *)> check) : m_check(std::move(check))
    {
        m_poll.setInterval(0);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
        m_poll.start();
    }

    ModalProbe(const ModalProbe &) = delete;
    ModalProbe &operator=(const ModalProbe &) = delete;

    // Whether check has been run on a modal widget.
    bool ran() const { return m_ran; }

private:
    void look()
    {
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        m_poll.stop();
        m_ran = true;
        m_check(modal);
        if (modal && QApplication::activeModalWidget() == modal)
            modal->close();
    }

    std::function<void(QWidget *)> m_check;
    QTimer m_poll;
    bool m_ran = false;
};

#endif // MODALPROBE_H
