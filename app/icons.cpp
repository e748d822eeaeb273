#include "app/icons.h"

#include <QImage>
#include <QPixmap>

#include "app/icons/bell16_quiet.xpm"
#include "app/icons/bell16_ringing.xpm"
#include "app/icons/bell32.xpm"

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
