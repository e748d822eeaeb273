// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen_pixels.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// X11 carries window coordinates in 16 bits (Qt's X11 back-end clamps to this range too), and
// near the ends of the int range Qt's own arithmetic on the window's rectangle overflows.
constexpr int kPlaceableLimit = 32767;

} // namespace

QPoint placeable(QPoint position)
{
    return { std::clamp(position.x(), -kPlaceableLimit, kPlaceableLimit),
        std::clamp(position.y(), -kPlaceableLimit, kPlaceableLimit) };
}

// Qt keeps a screen's top-left corner in the screen's pixels and scales what lies beyond it.
QPoint toScreenPixels(QPoint scaled, const QScreen* screen)
{
    if (!screen)
        return scaled;
    const QPoint origin = screen->geometry().topLeft();
    return origin + (scaled - origin) * screen->devicePixelRatio();
}

QPoint fromScreenPixels(QPoint screenPixels, const QScreen* screen)
{
    if (!screen)
        return screenPixels;
    const QPoint origin = screen->geometry().topLeft();
    return origin + (screenPixels - origin) / screen->devicePixelRatio();
}

QScreen* screenShowing(QPoint screenPixels, QScreen* fallback)
{
    for (QScreen* candidate : QGuiApplication::screens()) {
        const QRect area(candidate->geometry().topLeft(),
            (QSizeF(candidate->geometry().size()) * candidate->devicePixelRatio()).toSize());
        if (area.contains(screenPixels))
            return candidate;
    }
    return fallback;
}
