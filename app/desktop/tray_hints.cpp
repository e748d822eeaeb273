// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/tray_hints.h"

#include <cctype>

namespace {

// XDG_CURRENT_DESKTOP is a colon-separated list of names, compared without case.
bool namesDesktop(std::string_view list, std::string_view name)
{
    while (!list.empty()) {
        const std::size_t end = list.find(':');
        const std::string_view each = list.substr(0, end);
        if (each.size() == name.size()) {
            bool same = true;
            for (std::size_t i = 0; i < each.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(each[i]))
                    == std::tolower(static_cast<unsigned char>(name[i]));
            if (same)
                return true;
        }
        if (end == std::string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
    return false;
}

} // namespace

std::string trayHint(std::string_view currentDesktop, bool gnomeShellRuns, TrayHost host)
{
    if (host == TrayHost::None && gnomeShellRuns)
        return "GNOME Shell shows notification-area icons only with its AppIndicator extension: "
               "install gnome-shell-extension-appindicator, turn it on in Extensions and log in "
               "again";
    // Debian 12's lxqt-panel stacks the docked icons of that plugin below the panel, ours and
    // every other program's alike.
    if (host == TrayHost::XEmbedOnly && namesDesktop(currentDesktop, "LXQt"))
        return "LXQt's System Tray plugin shows no icons: add the Status Notifier plugin to the "
               "panel to see the bell";
    return {};
}
