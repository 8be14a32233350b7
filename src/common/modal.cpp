// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "modal.h"

#include "keyboardfocus.h"
#include "modalinview.h"
#include "windowsystem.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QWindow>

namespace {

// WORKAROUND for Qt Wayland before 6.8 (xdg-dialog-v1 came with 6.8.0, 75bbefcdf): Qt cannot tell
// the compositor that a dialog is modal. mutter and kwin then give the keyboard to the main window
// when the user clicks it, and do not give it back when the dialog asks with the serial of that
// click's release, the only one Qt Wayland 6.4 offers. Qt drops every key of a window that a modal
// dialog blocks, before any filter sees it, so Esc and Return would no longer reach the dialog and
// the program would look frozen. There the dialog is shown without Qt's modality, and the guard
// keeps the other windows blocked itself: their mouse and close requests go nowhere, and their keys
// go on to the dialog.
constexpr bool modalForTheCompositor = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

// While a modal dialog runs on Wayland, the windows it blocks stay blocked against what the
// compositor does to them, as the window manager and Qt keep them on X11.
class WaylandModalGuard : public QObject
{
public:
    explicit WaylandModalGuard(QDialog &dialog) : m_dialog(&dialog)
    {
        // mutter gives a new window the keyboard only when asked, and the dialog asks when it is
        // first shown, as it gets the keyboard on X11 and under weston.
        if (QWindow *window = dialog.windowHandle())
            window->installEventFilter(this);
        if (!modalForTheCompositor)
            qApp->installEventFilter(this);
        guards().append(this);
    }
    ~WaylandModalGuard() override { guards().removeAll(this); }

    int run()
    {
        if (modalForTheCompositor)
            return m_dialog->exec();
        m_dialog->setWindowModality(Qt::NonModal);
        QEventLoop loop;
        connect(m_dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        connect(m_dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
        m_dialog->show();
        loop.exec(QEventLoop::DialogExec);
        return m_dialog ? m_dialog->result() : QDialog::Rejected;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWindow *own = m_dialog ? m_dialog->windowHandle() : nullptr;
        if (own && watched == own && event->type() == QEvent::Expose && !m_shown
            && own->isExposed()) {
            m_shown = true;
            own->requestActivate();
        }
        if (modalForTheCompositor || guards().constLast() != this)
            return QObject::eventFilter(watched, event);
        // A compositor's close request (xdg_toplevel.close, Alt+F4) would close the main window,
        // and end the program, under the open dialog.
        // WORKAROUND for Qt Wayland before 6.7.1 (fixed in 6.7.1, 450b9f53; c488a5334 on dev):
        // it lets the request through even to a window Qt's modality blocks, closing it through
        // QWindow::close(), which skips that check; so not even Qt's modality would keep it out.
        if (event->type() == QEvent::Close && watched->isWindowType()
            && isBlocked(static_cast<QWindow *>(watched))) {
            event->ignore();
            return true;
        }
        // Input comes to the window first and then to its widgets; the shortcut check may go
        // to an item inside the page's view, which is neither.
        bool blocked = false;
        if (watched->isWindowType())
            blocked = isBlocked(static_cast<QWindow *>(watched));
        else if (watched->isWidgetType())
            blocked = isBlocked(static_cast<QWidget *>(watched));
        else if (const QWindow *focus = QGuiApplication::focusWindow())
            blocked = isBlocked(focus);
        if (blocked)
            return keepBlocked(event);
        return QObject::eventFilter(watched, event);
    }

private:
    // Input for a window the dialog blocks: the keys go on to the dialog as if it had the
    // keyboard, and each press asks for the keyboard again, with the serial of that press,
    // which the compositor accepts.
    bool keepBlocked(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The window's own shortcuts stay off, and the menu bar does not take Alt.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto *key = static_cast<QKeyEvent *>(event);
            QWidget *target = m_dialog->focusWidget() ? m_dialog->focusWidget() : m_dialog.data();
            QCoreApplication::postEvent(
                    target,
                    new QKeyEvent(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                  key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                  key->isAutoRepeat(), key->count()));
            if (event->type() == QEvent::KeyPress && m_dialog->windowHandle())
                m_dialog->windowHandle()->requestActivate();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Enter:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

    // A window of the program's own other than the dialog and what stands above it: a menu of
    // the dialog, a box it opened.
    bool isBlocked(const QWindow *window) const
    {
        const QWindow *own = m_dialog ? m_dialog->windowHandle() : nullptr;
        if (!own || window->type() == Qt::Popup || window->type() == Qt::ToolTip)
            return false;
        for (const QWindow *w = window; w; w = w->transientParent()) {
            if (w == own)
                return false;
        }
        return true;
    }

    bool isBlocked(const QWidget *widget) const
    {
        const QWidget *top = widget->window();
        if (!m_dialog || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip)
            return false;
        if (top == m_dialog || m_dialog->isAncestorOf(top))
            return false;
        return !top->windowHandle() || isBlocked(top->windowHandle());
    }

    // The innermost guard is the one that blocks: a box the dialog opens blocks the dialog too.
    static QList<WaylandModalGuard *> &guards()
    {
        static QList<WaylandModalGuard *> list;
        return list;
    }

    QPointer<QDialog> m_dialog;
    bool m_shown = false;
};

} // namespace

int execModal(QDialog &dialog, QWidget *over)
{
    drawKeyboardFocus(&dialog);
    if (over && !dialog.parentWidget()
        && (onWayland() || QGuiApplication::platformName() == u"xcb")) {
        dialog.winId();
        over->window()->winId();
        if (QWindow *own = dialog.windowHandle())
            own->setTransientParent(over->window()->windowHandle());
    }
    const ModalInView inView(&dialog, over);
    if (onWayland()) {
        WaylandModalGuard guard(dialog);
        return guard.run();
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
