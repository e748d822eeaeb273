# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Xvfb, the plainest X desktop: a virtual screen, trayer's XEmbed tray, openbox when a test needs
a window manager."""

from ..waits import wait_until
from ..x11 import selection_owned
from .base import Desktop

TRAYER = ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
          "--height", "24", "--SetDockType", "true", "--transparent", "false"]


class Xvfb(Desktop):
    """The rig's default desktop, and the X server of the desktops built on it."""

    def start(self, window_manager=False):
        """Xvfb, openbox when asked for, and trayer."""
        self.start_display()
        if window_manager:
            self.start_window_manager()
        self.start_tray()

    def start_display(self):
        """Xvfb on a display number that it picks itself, so that parallel tests never meet."""
        # -noreset: the server would otherwise reset whenever its last client leaves, and refuse
        # the next one (a probe, then the tray host) while it does.
        number = self.rig.spawn_until_ready(
            "xvfb", ["Xvfb", "-displayfd", "{fd}", "-screen", "0", "1024x768x24", "-nolisten",
                     "tcp", "-noreset"], self.rig.base_env())
        if not number.isdigit():
            raise AssertionError(f"Xvfb did not start: {self.rig.log('xvfb')}")
        # Xvfb writes the number only once it accepts connections.
        self.display = ":" + number
        return self.display

    def start_display_not_zero(self):
        """Xvfb on a display other than :0 (whose screen is still 0): a test there tells a
        screen's number from the display's. Where Xvfb took :0, a second one takes another and
        the first goes."""
        display = self.start_display()
        if display != ":0":
            return display
        first = self.rig.process("xvfb")
        self.start_display()
        self.rig.end(first)
        return self.display

    def start_tray(self, wait=True):
        """trayer: an XEmbed notification area."""
        self.rig.spawn("trayer", TRAYER, env=self.rig.base_env())
        if wait:
            self.wait_xembed_tray()

    def wait_xembed_tray(self, timeout=30):
        wait_until(lambda: selection_owned(self.display, "_NET_SYSTEM_TRAY_S0"), timeout,
                   "the tray host to own the tray selection")

    def start_window_manager(self):
        self.rig.spawn("openbox", ["openbox", "--sm-disable"], env=self.rig.base_env())
        wait_until(lambda: selection_owned(self.display, "WM_S0"), 30,
                   "the window manager to take over the screen")
