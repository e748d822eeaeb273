# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Budgie 10.7: budgie-wm and budgie-panel in its default layout on the rig's Xvfb with software
GL, on a private session bus and a stand-in system bus (without one the panel shows nothing).
Its "System Tray" applet is an XEmbed tray only."""

from .gnome import stand_in_system_bus

BUDGIE_ENV = {"XDG_CURRENT_DESKTOP": "Budgie:GNOME", "LIBGL_ALWAYS_SOFTWARE": "1"}


class BudgieDesktop:
    def start_budgie(self):
        """Xvfb, the buses, budgie-wm and budgie-panel; waits for the XEmbed tray."""
        self.start_display()
        self.start_session_bus(BUDGIE_ENV)
        env = self.desktop_env(BUDGIE_ENV)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = stand_in_system_bus(self, env)
        self.spawn("budgie-wm", ["budgie-wm", "--x11", "--replace"], env=env)
        self.spawn("budgie-panel", ["budgie-panel", "--replace"], env=env)
        self.wait_xembed_tray(60)
