// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/icons.h"

#include <QPainter>
#include <QPixmap>

#include "app/icons/bell16_quiet.xpm"
#include "app/icons/bell16_ringing.xpm"
#include "app/icons/bell32.xpm"

#include <span>

namespace {

QIcon trayBell(const char* const* xpm)
{
    QIcon icon;
    for (const TrayBellSize& each : kTrayBellSizes)
        icon.addPixmap(QPixmap::fromImage(pixelArtAt(xpm, each.size, each.factor)));
    return icon;
}

} // namespace

QIcon windowBellIcon()
{
    // Read from its text once: the application, the window and the tray each ask for it at the
    // start. An image is plain memory, safe to keep until the program's end.
    static const QImage image(bell32_xpm);
    return QIcon(QPixmap::fromImage(image));
}

QIcon quietBellIcon()
{
    return trayBell(bell16_quiet_xpm);
}

QIcon ringingBellIcon()
{
    return trayBell(bell16_ringing_xpm);
}

QImage pixelArtAt(const char* const* xpm, int size, int factor)
{
    const QImage art = QImage(xpm).convertToFormat(QImage::Format_ARGB32);
    // Nearest neighbour at a whole factor: no pixel is blended with its neighbour.
    const QImage scaled
        = art.scaled(art.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (scaled.size() == QSize(size, size))
        return scaled;
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    return out;
}

QImage bellImage(BellPicture picture, int size)
{
    // Smallest first: a larger drawing wins a tie.
    static const char* const* const quiet[] = { bell16_quiet_xpm, bell32_xpm };
    static const char* const* const ringing[] = { bell16_ringing_xpm };
    const std::span<const char* const* const> drawings = picture == BellPicture::Quiet
        ? std::span<const char* const* const>(quiet)
        : std::span<const char* const* const>(ringing);
    const char* const* best = nullptr;
    int bestSide = 0;
    int bestFactor = 0;
    for (const char* const* xpm : drawings) {
        const int width = QImage(xpm).width();
        const int factor = size / width;
        if (factor >= 1 && width * factor >= bestSide) {
            best = xpm;
            bestSide = width * factor;
            bestFactor = factor;
        }
    }
    return best ? pixelArtAt(best, size, bestFactor) : QImage();
}
