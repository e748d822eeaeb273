#pragma once

#include <QIcon>
#include <QImage>

// The bells, drawn pixel by pixel as XPM text and compiled in as data, so that showing them loads
// no image format plugin.
QIcon windowBellIcon(); // 32 x 32, the window's and the application's icon
QIcon quietBellIcon(); // 16 x 16, the notification area's image 0
QIcon ringingBellIcon(); // 16 x 16, image 1, with the ringing strokes

enum class BellPicture { Quiet, Ringing };

// The bell on a transparent square of size pixels, for the sizes nobody drew by hand (the icon
// theme's, a panel's): the drawn picture that covers most of the square at a whole factor, each
// of its pixels a block of factor x factor, centred, so the pixel art stays crisp at every size.
// Of two that cover as much, the one drawn larger has the more detail. A null image below the
// smallest drawing (16 px).
QImage bellImage(BellPicture picture, int size);
