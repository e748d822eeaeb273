// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// What a desktop's notification area offers the bell.
enum class TrayHost { None, XEmbedOnly, StatusNotifier };

// What the user must do for the bell to show, on the desktops known to need it, or empty: stock
// GNOME Shell has no notification area at all, and LXQt's "System Tray" plugin docks icons where
// nothing shows them. `currentDesktop` is XDG_CURRENT_DESKTOP; `gnomeShellRuns` whether GNOME
// Shell serves the session bus.
std::string trayHint(std::string_view currentDesktop, bool gnomeShellRuns, TrayHost host);
