# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""KDE Plasma 5.27 on X11: KWin and Plasma's shell on the rig's Xvfb, on a private session bus
that starts kded (the StatusNotifierItem watcher) and the other services on demand."""

import os
import subprocess
import time

from ..x11 import RED, YELLOW
from .gnome import stand_in_system_bus

KDE_ENV = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "5",
           "QT_QPA_PLATFORM": "xcb"}


class PlasmaDesktop:
    def start_plasma(self):
        """Xvfb, KWin and Plasma's shell; returns the seconds until the notification area
        served."""
        self.start_display()
        env = self.base_env()
        env.update(KDE_ENV)
        # The bus starts kded (the watcher), the activity manager and the others with its own
        # environment: it must be the desktop's.
        path = os.path.join(self.runtime, "bus")
        self.bus_address = self.spawn_until_ready(
            "dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                     f"--address=unix:path={path}", "--print-address={fd}"], env)
        env = self.base_env()
        env.update(KDE_ENV)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = stand_in_system_bus(self, env)
        started = time.monotonic()
        self.spawn("kwin", ["kwin_x11"], env=env)
        self.spawn("plasmashell", ["plasmashell", "--no-respawn"], env=env)
        self.wait_sni_host(180)
        return time.monotonic() - started

    def plasma_bell_at(self):
        """The centre of the bell in the bottom panel's notification area, found by its colours
        on the screen, or None. The area is in the panel's right half; the task manager's button
        for the window, at the left, shows the bell too."""
        found = self.run(["import", "-window", "root", "-crop", "512x60+512+708", "-depth", "8",
                          "txt:-"]).stdout
        xs, ys = [], []
        for line in found.splitlines()[1:]:
            head, _, rest = line.partition(":")
            colour = rest.split()[1][:7].upper() if len(rest.split()) > 1 else ""
            if colour in (YELLOW, RED):
                x, y = head.split(",")
                xs.append(int(x) + 512)
                ys.append(int(y) + 708)
        if len(xs) < 20:
            return None
        return sum(xs) // len(xs), sum(ys) // len(ys)

    def screen_area(self, x, y, width, height):
        """The screen's pixels in an area, as text lines, to compare two moments."""
        return subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                               "-depth", "8", "txt:-"], env=self.base_env(), capture_output=True,
                              text=True, timeout=30).stdout.splitlines()[1:]
