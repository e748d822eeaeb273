// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Without a session bus address, libdbus and GDBus look for the user's bus socket and, where
// there is none, start a bus daemon of their own (dbus-launch --autolaunch) that outlives the
// program and holds no notification area. This names no bus in that case, so the program takes
// the XEmbed tray and leaves nothing running. Called before any thread starts.
void refuseBusAutolaunch();
