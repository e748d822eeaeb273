// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>

#include <array>

// The bells, drawn pixel by pixel as XPM text and compiled in as data, so that showing them loads
// no image format plugin.
QIcon windowBellIcon(); // 32 x 32, the window's and the application's icon
QIcon quietBellIcon(); // the notification area's image 0, at each of kTrayBellSizes
QIcon ringingBellIcon(); // image 1, with the ringing strokes

// The sizes the notification-area bell is offered at, with the whole factor its 16 px art is drawn
// at in each: a panel finds the picture for its own size, so that no host scales the bell (which
// blurs pixel art and mixes colours the art does not have). 22 and 24 are the art unscaled with a
// transparent margin. 48 is the 24 picture doubled: Cinnamon's notification area takes the largest
// picture and halves it into its 24 px place, which then shows the 24 picture pixel for pixel.
struct TrayBellSize {
    int size;
    int factor;
};
inline constexpr std::array<TrayBellSize, 5> kTrayBellSizes { { { 16, 1 }, { 22, 1 }, { 24, 1 },
    { 32, 2 }, { 48, 2 } } };

// A hand-drawn picture on a transparent square of `size` pixels, each of its pixels a square of
// `factor` × `factor` in the middle: hard edges and the art's own colours.
QImage pixelArtAt(const char* const* xpm, int size, int factor);

enum class BellPicture { Quiet, Ringing };

// The bell at any size of the icon theme, by pixelArtAt: the drawn picture that covers most of
// the square at a whole factor, so the pixel art stays crisp at every size (22 and 24 px are the
// 16 px picture with a margin). Of two that cover as much, the one drawn larger has the more
// detail. A null image below the smallest drawing (16 px).
QImage bellImage(BellPicture picture, int size);
