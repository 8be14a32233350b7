#ifndef MODALPROBE_H
#define MODALPROBE_H

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs check on the modal widget once a modal loop shows one, then closes that widget if check
// left it open, so that a failed check cannot leave the test waiting in the loop. Call it before
// the call that opens the dialog; it looks again on every pass of the event loop until one shows
// (or gives up after timeoutMs, failing the test).
inline void whenModal(std::function<void(QWidget *)> check, int timeoutMs = 10000)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(0);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, check, deadline] {
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal) {
            if (deadline.hasExpired()) {
                poll->deleteLater();
                QFAIL("no modal window was shown");
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        check(modal);
        if (modal && QApplication::activeModalWidget() == modal)
            modal->close();
    });
    poll->start();
}

#endif // MODALPROBE_H
