# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""LXQt 1.2: lxqt-panel with its default plugins (the Status Notifier plugin, a
StatusNotifierItem host and watcher, and the XEmbed "System Tray") on the rig's Xvfb with
openbox, on a private session bus. The bell sits at the right of the bottom panel."""

# As startlxqt sets it: without it the panel finds its default settings nowhere and loads no
# plugin.
LXQT_ENV = {"XDG_CURRENT_DESKTOP": "LXQt", "XDG_CONFIG_DIRS": "/etc:/etc/xdg:/usr/share"}


class LxqtDesktop:
    def start_lxqt(self):
        """Xvfb, the bus, openbox and lxqt-panel; waits for its StatusNotifierItem host."""
        self.start_display()
        self.start_session_bus(LXQT_ENV)
        self.start_window_manager()
        self.spawn("lxqt-panel", ["lxqt-panel"], env=self.desktop_env(LXQT_ENV))
        self.wait_sni_host(60)

    # The bottom panel's right end, left of the clock; the task bar's button for the window,
    # which shows the window's bell too, ends before it.
    LXQT_TRAY_AREA = (800, 740, 224, 28)
