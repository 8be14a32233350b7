#ifndef WINDOWFRAME_H
#define WINDOWFRAME_H

#include <QMargins>
#include <QRect>
#include <QWidget>

// What the window system's frame adds round a top-level widget's client area: zero until the
// window manager has framed the window (on X11, after it has been mapped and reparented).
inline QMargins frameMargins(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return { inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
             outer.bottom() - inner.bottom() };
}

#endif // WINDOWFRAME_H
