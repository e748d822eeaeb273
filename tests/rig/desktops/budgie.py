# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Budgie 10.7: budgie-wm and budgie-panel in its default layout on the rig's Xvfb with software
GL, on a private session bus and a stand-in system bus (without one the panel shows nothing).
Its "System Tray" applet is an XEmbed tray only."""

from .xvfb import Xvfb

BUDGIE_ENV = {"XDG_CURRENT_DESKTOP": "Budgie:GNOME", "LIBGL_ALWAYS_SOFTWARE": "1"}


class Budgie(Xvfb):
    def start(self):
        """Xvfb, the buses, budgie-wm and budgie-panel; waits for the XEmbed tray."""
        self.start_display()
        self.rig.bus.start(BUDGIE_ENV)
        env = self.rig.base_env(**BUDGIE_ENV)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self.rig.bus.start_system_stand_in(BUDGIE_ENV)
        self.rig.spawn("budgie-wm", ["budgie-wm", "--x11", "--replace"], env=env)
        self.rig.spawn("budgie-panel", ["budgie-panel", "--replace"], env=env)
        self.wait_xembed_tray(60)
