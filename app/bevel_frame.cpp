// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/bevel_frame.h"

#include <QPaintEvent>

void BevelFrame::paintEvent(QPaintEvent* event)
{
    // The frame draws nothing inside its contents; its parent fills the background there.
    if (QRegion(frameRect()).subtracted(QRegion(contentsRect())).intersects(event->region()))
        QFrame::paintEvent(event);
}
