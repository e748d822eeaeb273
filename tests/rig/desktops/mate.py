# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""MATE 1.27: marco and mate-panel in its default layout on the rig's Xvfb, on a private session
bus that starts the panel's applets (the notification area is one: StatusNotifierItem host and
watcher, and XEmbed tray). The bell sits at the right of the top panel."""

from .xvfb import Xvfb

MATE_ENV = {"XDG_CURRENT_DESKTOP": "MATE", "DESKTOP_SESSION": "mate"}


class Mate(Xvfb):
    def start(self):
        """Xvfb, the bus, marco and mate-panel; waits for both kinds of notification area."""
        self.start_display()
        self.rig.bus.start(MATE_ENV)
        env = self.rig.base_env(**MATE_ENV)
        self.rig.spawn("marco", ["marco", "--no-composite"], env=env)
        self.rig.spawn("mate-panel", ["mate-panel"], env=env)
        self.wait_xembed_tray(60)
        self.rig.sni.wait_host(60)
