#include "app/icons.h"

#include <QPixmap>

#include "app/icons/bell16_quiet.xpm"
#include "app/icons/bell16_ringing.xpm"
#include "app/icons/bell32.xpm"

QIcon windowBellIcon()
{
    return QIcon(QPixmap(bell32_xpm));
}

QIcon quietBellIcon()
{
    return QIcon(QPixmap(bell16_quiet_xpm));
}

QIcon ringingBellIcon()
{
    return QIcon(QPixmap(bell16_ringing_xpm));
}
