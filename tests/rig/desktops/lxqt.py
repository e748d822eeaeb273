# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""LXQt 1.2: lxqt-panel with its default plugins (the Status Notifier plugin, a
StatusNotifierItem host and watcher, and the XEmbed "System Tray") on the rig's Xvfb with
openbox, on a private session bus. The bell sits at the right of the bottom panel."""

import os
import re

from .xvfb import Xvfb

LXQT_PANEL_DEFAULTS = "/usr/share/lxqt/panel.conf"
# As startlxqt sets it: without it the panel finds its default settings nowhere and loads no
# plugin.
LXQT_ENV = {"XDG_CURRENT_DESKTOP": "LXQt", "XDG_CONFIG_DIRS": "/etc:/etc/xdg:/usr/share"}


class Lxqt(Xvfb):
    def start(self):
        """Xvfb, the bus, openbox and lxqt-panel; waits for its StatusNotifierItem host."""
        self.start_display()
        self.rig.bus.start(LXQT_ENV)
        self.start_window_manager()
        self.start_panel()
        self.rig.sni.wait_host(60)

    def start_panel(self, plugins=None):
        """lxqt-panel, with its default plugins or, given `plugins`, with those alone (in the
        user's own panel settings)."""
        if plugins:
            folder = os.path.join(self.rig.home, ".config", "lxqt")
            os.makedirs(folder, exist_ok=True)
            with open(LXQT_PANEL_DEFAULTS) as file:
                settings = re.sub(r"(?m)^plugins=.*$", "plugins=" + ",".join(plugins),
                                  file.read(), count=1)
            with open(os.path.join(folder, "panel.conf"), "w") as file:
                file.write(settings)
            self.rig.chown_tree(os.path.join(self.rig.home, ".config"))
        self.rig.spawn("lxqt-panel", ["lxqt-panel"], env=self.rig.base_env(**LXQT_ENV))
