// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/x11_frame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr int kPlacementAttempts = 2;

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> Owned<Reply> own(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

xcb_connection_t* connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* c, std::string_view name)
{
    const auto reply = own(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
}

// Atoms live as long as the display.
xcb_atom_t frameExtentsAtom(xcb_connection_t* c)
{
    static const xcb_atom_t atom = internAtom(c, "_NET_FRAME_EXTENTS");
    return atom;
}

xcb_atom_t moveResizeAtom(xcb_connection_t* c)
{
    static const xcb_atom_t atom = internAtom(c, "_NET_MOVERESIZE_WINDOW");
    return atom;
}

} // namespace

X11Frame::X11Frame(QWidget& window)
    : m_window(window)
{
    if (connection())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Frame::~X11Frame()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11Frame::connectionBroken()
{
    xcb_connection_t* c = connection();
    return c && xcb_connection_has_error(c) != 0;
}

void X11Frame::placeBeforeMap(QPoint screenPixels)
{
    xcb_connection_t* c = connection();
    if (!c || connectionBroken())
        return;
    const std::int32_t values[] = { screenPixels.x(), screenPixels.y() };
    xcb_configure_window(c, static_cast<xcb_window_t>(m_window.winId()),
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c);
    forget();
    m_target = screenPixels;
    m_attempts = 0;
}

void X11Frame::moveTo(QPoint screenPixels)
{
    xcb_connection_t* c = connection();
    if (!c || connectionBroken() || !m_window.testAttribute(Qt::WA_WState_Created))
        return;
    const auto window = static_cast<xcb_window_t>(m_window.winId());
    if (!framed(c)) {
        const std::int32_t values[] = { screenPixels.x(), screenPixels.y() };
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    } else {
        // A plain request would be read by the gravity of the size hints, which Qt has just
        // rewritten and the window manager may not have read yet: this one names its own, the
        // frame's corner.
        const auto root = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        if (!root)
            return;
        constexpr std::uint32_t kNorthWest = 1;
        constexpr std::uint32_t kX = 1U << 8;
        constexpr std::uint32_t kY = 1U << 9;
        constexpr std::uint32_t kFromApplication = 1U << 12;
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = moveResizeAtom(c);
        event.data.data32[0] = kNorthWest | kX | kY | kFromApplication;
        event.data.data32[1] = static_cast<std::uint32_t>(screenPixels.x());
        event.data.data32[2] = static_cast<std::uint32_t>(screenPixels.y());
        xcb_send_event(c, 0, root->root,
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
    markStale();
}

bool X11Frame::framed(xcb_connection_t* c)
{
    const auto window = static_cast<xcb_window_t>(m_window.winId());
    const auto extents = own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, frameExtentsAtom(c), XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (extents && xcb_get_property_value_length(extents.get()) == 16)
        return true;
    const auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return tree && tree->parent != tree->root;
}

void X11Frame::forget()
{
    m_origin.reset();
    m_stale = false;
    m_target.reset();
}

std::optional<QPoint> X11Frame::origin()
{
    // The window manager's last move may have come since the last reading.
    if (m_stale)
        refresh();
    return m_origin;
}

void X11Frame::refresh()
{
    m_stale = false;
    xcb_connection_t* c = connection();
    if (!c || connectionBroken() || !m_window.testAttribute(Qt::WA_WState_Created))
        return;
    const auto window = static_cast<xcb_window_t>(m_window.winId());
    const auto attributes = xcb_get_window_attributes(c, window);
    const auto geometry = xcb_get_geometry(c, window);
    const auto extents
        = xcb_get_property(c, 0, window, frameExtentsAtom(c), XCB_ATOM_CARDINAL, 0, 4);
    const auto shown = own(xcb_get_window_attributes_reply(c, attributes, nullptr));
    const auto inner = own(xcb_get_geometry_reply(c, geometry, nullptr));
    const auto margins = own(xcb_get_property_reply(c, extents, nullptr));
    // A hidden window is no longer framed (the window manager hands it back to the root window),
    // and where it stands then says nothing of where its frame was.
    if (!shown || shown->map_state != XCB_MAP_STATE_VIEWABLE || !inner)
        return;
    const auto corner = own(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, inner->root, 0, 0), nullptr));
    if (!corner)
        return;
    QPoint origin(corner->dst_x, corner->dst_y);
    if (margins && margins->type == XCB_ATOM_CARDINAL && margins->format == 32
        && xcb_get_property_value_length(margins.get()) == 16) {
        // Left, right, top, bottom, as the window manager gives them.
        std::uint32_t edges[4];
        std::memcpy(edges, xcb_get_property_value(margins.get()), sizeof edges);
        origin -= QPoint(static_cast<int>(edges[0]), static_cast<int>(edges[2]));
    } else {
        // No extents given: the frame is the window's ancestor just below the root window (the
        // window itself where nothing framed it).
        xcb_window_t top = window;
        for (;;) {
            const auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
            if (!tree)
                return;
            if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
                break;
            top = tree->parent;
        }
        if (top != window) {
            const auto frame = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
            if (!frame)
                return;
            origin = QPoint(frame->x, frame->y);
        }
    }
    m_origin = origin;
    // The window manager may still move the frame as it takes the window on: a size it rounds to
    // the steps Qt gives on a scaled screen moves the corner with it. The frame is put back where
    // it was asked to stand, twice at most, so that a window manager that keeps it elsewhere on
    // purpose is not fought with.
    if (m_target) {
        // With no window manager the X server put the window where it was asked.
        if (!framed(c) || origin == *m_target || m_attempts == kPlacementAttempts) {
            m_target.reset();
        } else {
            ++m_attempts;
            moveTo(*m_target);
        }
    }
}

bool X11Frame::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_window.testAttribute(Qt::WA_WState_Created))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto window = static_cast<xcb_window_t>(m_window.winId());
    xcb_window_t about = XCB_WINDOW_NONE;
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
        about = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
        break;
    case XCB_MAP_NOTIFY:
        about = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
        break;
    case XCB_REPARENT_NOTIFY:
        about = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (connection() && change->atom == frameExtentsAtom(connection()))
            about = change->window;
        break;
    }
    default:
        return false;
    }
    if (about != window)
        return false;
    markStale();
    return false;
}

void X11Frame::markStale()
{
    // Read when asked, or soon after: a drag sends many moves, and one reading covers them. The
    // reading soon after keeps it at hand for when the display has gone.
    if (m_stale)
        return;
    m_stale = true;
    QMetaObject::invokeMethod(
        &m_window,
        [this] {
            if (m_stale)
                refresh();
        },
        Qt::QueuedConnection);
}
