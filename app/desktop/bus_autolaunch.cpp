// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/bus_autolaunch.h"

#include "platform/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

void refuseBusAutolaunch()
{
    if (!vexo::environmentVariable("DBUS_SESSION_BUS_ADDRESS").empty())
        return;
    // The user's bus of a systemd session: libdbus takes it when it is a socket of this user's.
    const std::string_view runtime = vexo::environmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.empty()) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st { };
        if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid())
            return;
    }
    // An address of no transport: every connection fails at once, and nothing is started.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}
