// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QSize>

#include <memory>
#include <optional>

class QShowEvent;
class QWidget;
class X11Frame;

// Where a top-level window stands, in the screen's own pixels as the settings file holds them (on
// a scaled screen Qt's own coordinates are smaller by the screen's ratio), and the size it takes:
// always its visible children's, so any other (a dragged frame, a maximised window) is given back.
class WindowPlacement {
public:
    // With `compositorPlacesWindow` (a Wayland session) the window's own position is not the
    // user's choice, or not known.
    WindowPlacement(QWidget& window, bool compositorPlacesWindow);
    ~WindowPlacement();
    WindowPlacement(const WindowPlacement&) = delete;
    WindowPlacement& operator=(const WindowPlacement&) = delete;

    // A position beyond what the window system can place is kept here while the window stands as
    // near to it as it can; until the window moves, the position given is its position.
    QPoint position() const;
    void placeAt(QPoint position);
    // The position placed now is the one the settings file gave.
    void rememberLoaded();
    // What the settings file is to hold: where the window stands, or, when the compositor places
    // it, the position read at start as it was.
    QPoint savedPosition() const;

    // The client size that the visible children take up.
    QSize contentSize() const;
    // Brings the window to its content's size, out of a maximised or full-screen state.
    void applySizingRule();
    // The window's resize and show events.
    void resized();
    void shown(const QShowEvent& event);

private:
    // Before the first map: the frame's corner goes to the position given, to the screen pixel.
    void placeFrameBeforeMap();

    QWidget& m_window;
    const bool m_compositorPlacesWindow;
    // Where the window manager drew the frame, read from the X server.
    std::unique_ptr<X11Frame> m_frame;
    // Where the settings file put the window.
    std::optional<QPoint> m_loadedPosition;
    bool m_sizing = false;
    // The position last given, and where the window went for it.
    QPoint m_position;
    QPoint m_placedAt;
    // The first show has placed the frame.
    bool m_framePlaced = false;
};
