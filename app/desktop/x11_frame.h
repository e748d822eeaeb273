// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPoint>

#include <optional>

class QWidget;
struct xcb_connection_t;

// A top-level window's frame on an X display, in the screen's own pixels: where the window manager
// drew it, and a place for it before it is first shown. Qt's own coordinates are scaled by the
// screen's ratio and rounded (by 1.5 on a 144-dpi screen), which puts a window a pixel or two off
// where it was asked to go; the X server's are exact. On another platform (Wayland, offscreen) it
// knows nothing and does nothing.
class X11Frame final : public QAbstractNativeEventFilter {
public:
    explicit X11Frame(QWidget& window);
    ~X11Frame() override;
    X11Frame(const X11Frame&) = delete;
    X11Frame& operator=(const X11Frame&) = delete;

    // Puts the window's own X window at `screenPixels`. Called before the window's first map: a
    // window manager then draws the frame with its corner there, as Qt asks it to for a window
    // placed by its frame, and with none the window itself stands there.
    void placeBeforeMap(QPoint screenPixels);
    // Moves the shown window so that its frame's corner stands at `screenPixels`: after Qt has
    // resized it, which sends the position as well, rounded in Qt's scaled coordinates.
    void moveTo(QPoint screenPixels);
    // The frame's top-left corner, as the X server had it when the window was last shown and the
    // window manager last moved it; nothing before the window was first framed.
    std::optional<QPoint> origin();
    // The window was moved by the program: what was read no longer holds.
    void forget();
    // The connection to the X server is gone (the server ended): nothing more can be read.
    static bool connectionBroken();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void refresh();
    // What was read may no longer hold: read again when asked, or soon.
    void markStale();
    // Whether a window manager framed the window: its extents are given, or its parent is not the
    // root window.
    bool framed(xcb_connection_t* connection);

    QWidget& m_window;
    std::optional<QPoint> m_origin;
    bool m_stale = false;
    // Where the frame was placed before the first map, until it stands there.
    std::optional<QPoint> m_target;
    int m_attempts = 0;
};
