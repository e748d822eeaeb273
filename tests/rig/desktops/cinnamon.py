# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Cinnamon 5.6 on the rig's Xvfb with software GL: its own window manager and panel, whose
notification area shows StatusNotifierItems through xapp-sn-watcher (the watcher, on a private
session bus). The bell sits at the right of the bottom panel."""

from .xvfb import Xvfb

CINNAMON_ENV = {"XDG_CURRENT_DESKTOP": "X-Cinnamon", "LIBGL_ALWAYS_SOFTWARE": "1"}
XAPP_SN_WATCHER = "/usr/libexec/xapps/sn-watcher/xapp-sn-watcher"


class Cinnamon(Xvfb):
    def start(self):
        """Xvfb, the bus, xapp-sn-watcher and Cinnamon; waits for the watcher's host."""
        self.start_display()
        self.rig.bus.start(CINNAMON_ENV)
        env = self.rig.base_env(**CINNAMON_ENV)
        # Cinnamon tells of an applet that failed to load (the printers' one, here) in a
        # notification that opens over the panel a while after the start; the tests' clicks must
        # meet the bell alone.
        result = self.rig.run(["gsettings", "set", "org.cinnamon.desktop.notifications",
                               "display-notifications", "false"])
        if result.returncode != 0:
            raise AssertionError(f"gsettings: {result.stderr}")
        self.rig.spawn("xapp-sn-watcher", [XAPP_SN_WATCHER], env=env)
        self.rig.spawn("cinnamon", ["cinnamon", "--replace"], env=env)
        self.rig.sni.wait_host(90)
