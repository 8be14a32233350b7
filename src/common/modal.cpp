// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "modal.h"

#include "windowsystem.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace {

// While a modal dialog runs on Wayland, the windows it blocks stay blocked against what the
// compositor does to them, as the window manager and Qt keep them on X11.
class WaylandModalGuard : public QObject
{
public:
    explicit WaylandModalGuard(QDialog &dialog) : m_dialog(dialog.windowHandle())
    {
        // mutter gives a new window the keyboard only when asked, and the dialog asks when it is
        // first shown, as it gets the keyboard on X11 and under weston.
        if (m_dialog)
            m_dialog->installEventFilter(this);
#if QT_VERSION < QT_VERSION_CHECK(6, 7, 1)
        // WORKAROUND for Qt Wayland before 6.7.1 (qtwayland c488a533): a compositor's close
        // request (xdg_toplevel.close, Alt+F4) closes the window through QWindow::close(), which
        // skips the check for a modal window that blocks it. The main window would go, and the
        // program end, under the open dialog.
        qGuiApp->installEventFilter(this);
#endif
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Expose && !m_shown
            && m_dialog->isExposed()) {
            m_shown = true;
            m_dialog->requestActivate();
        }
        if (event->type() == QEvent::Close && watched->isWindowType()
            && isBlocked(static_cast<QWindow *>(watched))) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A window of the program's own other than the dialog and what stands above it: a menu of
    // the dialog, a box it opened.
    bool isBlocked(const QWindow *window) const
    {
        if (!m_dialog || window->type() == Qt::Popup || window->type() == Qt::ToolTip)
            return false;
        for (const QWindow *w = window; w; w = w->transientParent()) {
            if (w == m_dialog)
                return false;
        }
        return true;
    }

    QPointer<QWindow> m_dialog;
    bool m_shown = false;
};

} // namespace

int execModal(QDialog &dialog, QWidget *over)
{
    if (over && !dialog.parentWidget()
        && (onWayland() || QGuiApplication::platformName() == u"xcb")) {
        dialog.winId();
        over->window()->winId();
        if (QWindow *own = dialog.windowHandle())
            own->setTransientParent(over->window()->windowHandle());
    }
    if (onWayland()) {
        const WaylandModalGuard guard(dialog);
        return dialog.exec();
    }
    // The window may go while the dialog waits (the session ends).
    const QPointer<QWidget> window = over ? over->window() : nullptr;
    const int result = dialog.exec();
    // The keyboard goes back to the window the dialog stood over, as it does from a dialog a
    // window owns: not every window manager gives it back from one without an owner, and on X11
    // without a window manager nothing does. A Wayland compositor does it itself, and a Wayland
    // client may not ask.
    if (window && window->isVisible())
        window->activateWindow();
    return result;
}
