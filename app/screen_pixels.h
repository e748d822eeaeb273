// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

class QScreen;

// Where a position given in screen pixels can stand: X11 carries window coordinates in 16 bits.
QPoint placeable(QPoint position);
// The settings file holds the window's position in the screen's own pixels; Qt places windows in
// pixels scaled by the screen's ratio (1.5 on a 144-dpi screen).
QPoint toScreenPixels(QPoint scaled, const QScreen* screen);
QPoint fromScreenPixels(QPoint screenPixels, const QScreen* screen);
// The screen that shows a point given in screen pixels; the fallback when none does.
QScreen* screenShowing(QPoint screenPixels, QScreen* fallback);
