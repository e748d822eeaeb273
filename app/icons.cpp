#include "app/icons.h"

#include <QPainter>
#include <QPixmap>

#include "app/icons/bell16_quiet.xpm"
#include "app/icons/bell16_ringing.xpm"
#include "app/icons/bell32.xpm"

#include <span>

QIcon windowBellIcon()
{
    // Read from its text once: the application, the window and the tray each ask for it at the
    // start. An image is plain memory, safe to keep until the program's end.
    static const QImage image(bell32_xpm);
    return QIcon(QPixmap::fromImage(image));
}

QIcon quietBellIcon()
{
    return QIcon(QPixmap(bell16_quiet_xpm));
}

QIcon ringingBellIcon()
{
    return QIcon(QPixmap(bell16_ringing_xpm));
}

QImage bellImage(BellPicture picture, int size)
{
    // Smallest first: a larger drawing wins a tie.
    static const char* const* const quiet[] = { bell16_quiet_xpm, bell32_xpm };
    static const char* const* const ringing[] = { bell16_ringing_xpm };
    const std::span<const char* const* const> drawings = picture == BellPicture::Quiet
        ? std::span<const char* const* const>(quiet)
        : std::span<const char* const* const>(ringing);
    QImage best;
    int bestFactor = 0;
    for (const char* const* xpm : drawings) {
        QImage drawn(xpm);
        const int factor = size / drawn.width();
        if (factor >= 1 && drawn.width() * factor >= best.width() * bestFactor) {
            best = std::move(drawn);
            bestFactor = factor;
        }
    }
    if (bestFactor == 0)
        return {};
    QImage square(size, size, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    const int side = best.width() * bestFactor;
    const int margin = (size - side) / 2;
    // Nearest neighbour at a whole factor: no pixel is blended with its neighbour.
    QPainter painter(&square);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(margin, margin, side, side),
        best.convertToFormat(QImage::Format_ARGB32)
            .scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.end();
    return square;
}
