// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "x11frame.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

xcb_connection_t *connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Replies of the X server are malloc'd and must be freed.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> owned(Reply *reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name, bool onlyIfExists = true)
{
    const auto reply = owned(xcb_intern_atom_reply(
            c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool windowManagerRuns(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (!screen || check == XCB_ATOM_NONE)
        return false;
    const auto reply = owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4;
}

xcb_atom_t frameExtentsAtom(xcb_connection_t *c)
{
    return atom(c, "_NET_FRAME_EXTENTS");
}

// WM_NORMAL_HINTS as the X11 conventions lay it out: 18 numbers, the first telling which of the
// others count.
enum SizeHint : quint32 {
    MinimumSize = 1u << 4,
    MaximumSize = 1u << 5,
    ResizeIncrement = 1u << 6,
    WindowGravity = 1u << 9,
};
enum SizeHintField {
    Flags = 0,
    MinimumWidth = 5,
    MinimumHeight = 6,
    MaximumWidth = 7,
    MaximumHeight = 8,
    WidthIncrement = 9,
    HeightIncrement = 10,
    Gravity = 17,
    Fields = 18
};

// The window's gravity, after taking away any resize steps from its size hints. At a scale
// factor Qt asks for steps of that many screen pixels, so that its own sizes stay whole; the
// window manager would then round an exact size away. A window of fixed size has its fixed size
// in those steps too: it becomes client, the size about to be asked for.
quint32 gravityWithoutResizeSteps(xcb_connection_t *c, xcb_window_t window, const QSize &client)
{
    const auto reply = owned(xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0,
                             Fields),
            nullptr));
    if (!reply || reply->format != 32
        || xcb_get_property_value_length(reply.get()) != int(Fields * sizeof(quint32)))
        return XCB_GRAVITY_NORTH_WEST;
    quint32 hints[Fields];
    std::memcpy(hints, xcb_get_property_value(reply.get()), sizeof(hints));
    const quint32 gravity =
            (hints[Flags] & WindowGravity) ? hints[Gravity] : quint32(XCB_GRAVITY_NORTH_WEST);
    bool changed = false;
    if (hints[Flags] & ResizeIncrement) {
        hints[Flags] &= ~quint32(ResizeIncrement);
        hints[WidthIncrement] = hints[HeightIncrement] = 0;
        changed = true;
    }
    const bool fixed = (hints[Flags] & MinimumSize) && (hints[Flags] & MaximumSize)
            && hints[MinimumWidth] == hints[MaximumWidth]
            && hints[MinimumHeight] == hints[MaximumHeight];
    if (fixed
        && (hints[MinimumWidth] != quint32(client.width())
            || hints[MinimumHeight] != quint32(client.height()))) {
        hints[MinimumWidth] = hints[MaximumWidth] = quint32(client.width());
        hints[MinimumHeight] = hints[MaximumHeight] = quint32(client.height());
        changed = true;
    }
    if (changed) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, Fields, hints);
    }
    return gravity;
}

} // namespace

bool X11Frame::isAvailable()
{
    return connection() != nullptr;
}

bool X11Frame::windowManagerRunning()
{
    xcb_connection_t *c = connection();
    return c && windowManagerRuns(c);
}

std::optional<QMargins> X11Frame::extents(const QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle())
        return std::nullopt;
    const xcb_atom_t atom = frameExtentsAtom(c);
    if (atom == XCB_ATOM_NONE)
        return windowManagerRuns(c) ? std::nullopt : std::optional<QMargins>(QMargins());
    const auto reply = owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, xcb_window_t(window->winId()), atom, XCB_ATOM_CARDINAL, 0, 4),
            nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
        // Without a window manager nothing frames the window: its frame is its client area.
        if (!windowManagerRuns(c))
            return QMargins();
        return std::nullopt;
    }
    const auto *value = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

std::optional<QRect> X11Frame::outerGeometry(const QWindow *window)
{
    xcb_connection_t *c = connection();
    const std::optional<QMargins> frame = extents(window);
    if (!c || !frame)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!geometry)
        return std::nullopt;
    const auto origin = owned(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    const QRect client(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    return client.marginsAdded(*frame);
}

void X11Frame::requestOuterGeometry(const QWindow *window, const QRect &outer)
{
    xcb_connection_t *c = connection();
    const std::optional<QMargins> frame = extents(window);
    if (!c || !frame)
        return;
    const QRect client = outer.marginsRemoved(*frame);
    if (client.isEmpty())
        return;
    const auto id = xcb_window_t(window->winId());
    // With static gravity a position names the client's corner, with the usual north-west
    // gravity the frame's.
    const QPoint corner = gravityWithoutResizeSteps(c, id, client.size()) == XCB_GRAVITY_STATIC
            ? client.topLeft()
            : outer.topLeft();
    const quint32 values[] = { quint32(corner.x()), quint32(corner.y()), quint32(client.width()),
                               quint32(client.height()) };
    xcb_configure_window(c, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(c);
}

std::optional<QRect> X11Frame::workArea()
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t workAreas = atom(c, "_NET_WORKAREA");
    const xcb_atom_t current = atom(c, "_NET_CURRENT_DESKTOP");
    if (!screen || workAreas == XCB_ATOM_NONE)
        return std::nullopt;
    quint32 desktop = 0;
    if (current != XCB_ATOM_NONE) {
        const auto reply = owned(xcb_get_property_reply(
                c, xcb_get_property(c, 0, screen->root, current, XCB_ATOM_CARDINAL, 0, 1),
                nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4)
            desktop = *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    }
    // x, y, width and height for each desktop.
    const auto reply = owned(xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, screen->root, workAreas, XCB_ATOM_CARDINAL, desktop * 4, 4),
            nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto *value = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    const QRect area { int(value[0]), int(value[1]), int(value[2]), int(value[3]) };
    return area.isEmpty() ? std::nullopt : std::optional<QRect>(area);
}

void X11Frame::keepOffTaskbar(const QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle() || window->isVisible())
        return;
    // Qt keeps the states it finds on a window it maps, and adds its own.
    const xcb_atom_t state = atom(c, "_NET_WM_STATE", false);
    const xcb_atom_t skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR", false);
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    xcb_change_property(c, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()), state,
                        XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(c);
}

#else

bool X11Frame::isAvailable()
{
    return false;
}

std::optional<QMargins> X11Frame::extents(const QWindow *)
{
    return std::nullopt;
}

std::optional<QRect> X11Frame::outerGeometry(const QWindow *)
{
    return std::nullopt;
}

void X11Frame::requestOuterGeometry(const QWindow *, const QRect &) { }

bool X11Frame::windowManagerRunning()
{
    return false;
}

std::optional<QRect> X11Frame::workArea()
{
    return std::nullopt;
}

void X11Frame::keepOffTaskbar(const QWindow *) { }

#endif
