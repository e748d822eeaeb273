// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/preload.h"

#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

std::jthread preloadFontConfiguration()
{
    // Loading twice is safe: a second loader that comes while the first is under way loads a
    // copy of its own and keeps whichever was first, so Qt never waits on this thread.
    return std::jthread([] { FcInit(); });
}

std::jthread preconnectSessionBus()
{
    // Qt makes the one connection under a lock: a main thread that asks meanwhile waits for it
    // rather than making another.
    return std::jthread([] { QDBusConnection::sessionBus(); });
}
