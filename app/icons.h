#pragma once

#include <QIcon>

// The bells, drawn pixel by pixel as XPM text and compiled in as data, so that showing them loads
// no image format plugin.
QIcon windowBellIcon(); // 32 x 32, the window's and the application's icon
QIcon quietBellIcon(); // 16 x 16, the notification area's image 0
QIcon ringingBellIcon(); // 16 x 16, image 1, with the ringing strokes
