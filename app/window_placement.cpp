// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_placement.h"

#include "app/desktop/x11_frame.h"
#include "app/screen_pixels.h"

#include <QShowEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

WindowPlacement::WindowPlacement(QWidget& window, bool compositorPlacesWindow)
    : m_window(window)
    , m_compositorPlacesWindow(compositorPlacesWindow)
    , m_frame(std::make_unique<X11Frame>(window))
{
}

WindowPlacement::~WindowPlacement() = default;

QPoint WindowPlacement::position() const
{
    // Where the window manager drew the frame, to the pixel; the position given while the frame
    // stands where it was placed for it.
    if (!m_compositorPlacesWindow)
        if (const std::optional<QPoint> frame = m_frame->origin())
            return *frame == placeable(m_position) ? m_position : *frame;
    return m_window.pos() == m_placedAt ? m_position
                                        : toScreenPixels(m_window.pos(), m_window.screen());
}

void WindowPlacement::placeAt(QPoint position)
{
    m_position = position;
    const QPoint at = placeable(position);
    m_window.move(fromScreenPixels(at, screenShowing(at, m_window.screen())));
    m_placedAt = m_window.pos();
    m_frame->forget();
}

void WindowPlacement::rememberLoaded()
{
    m_loadedPosition = position();
}

QPoint WindowPlacement::savedPosition() const
{
    return m_compositorPlacesWindow && m_loadedPosition ? *m_loadedPosition : position();
}

QSize WindowPlacement::contentSize() const
{
    const QRect children = m_window.childrenRect();
    return { children.right() + 1, children.bottom() + 1 };
}

void WindowPlacement::applySizingRule()
{
    if (m_sizing)
        return;
    m_sizing = true;
    constexpr Qt::WindowStates kWholeScreen = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (m_window.windowState() & kWholeScreen)
        m_window.setWindowState(m_window.windowState() & ~kWholeScreen);
    if (m_window.size() != contentSize()) {
        // Qt sends the position with the size, rounded in its scaled coordinates: on a scaled
        // screen the window would move by a pixel at each resize.
        const std::optional<QPoint> frame
            = m_compositorPlacesWindow ? std::nullopt : m_frame->origin();
        m_window.resize(contentSize());
        if (frame)
            m_frame->moveTo(*frame);
    }
    m_sizing = false;
}

void WindowPlacement::resized()
{
    if (!m_sizing && m_window.size() != contentSize())
        QTimer::singleShot(0, &m_window, [this] { applySizingRule(); });
}

void WindowPlacement::shown(const QShowEvent& event)
{
    // Sent before the window is mapped.
    if (!m_framePlaced && !event.spontaneous()) {
        m_framePlaced = true;
        placeFrameBeforeMap();
    }
}

void WindowPlacement::placeFrameBeforeMap()
{
    if (m_compositorPlacesWindow || m_window.pos() != m_placedAt)
        return;
    // Qt asks the window manager to put the frame's corner at the window's position only for a
    // window whose native window is made at its first show; a box shown before it (the start
    // sequence's) made it earlier, and the inner corner would stand there instead, the title bar
    // above it off the screen.
    if (QWindow* window = m_window.windowHandle()) {
        // The native window is brought to the widget's geometry first: one that differs would be
        // set again at the show, by the inner corner.
        window->setGeometry(m_window.geometry());
        window->setFramePosition(m_window.geometry().topLeft());
    }
    m_frame->placeBeforeMap(placeable(m_position));
}
