#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""KDE Plasma 5.27 on Wayland (kwin_wayland on its virtual output, Plasma's shell a Wayland
client), the program on KWin's XWayland as it goes by itself on such a session: the bell in the
bottom panel's notification area, drawn sharp, and the whole round of desktop_round with real
input through KWin's fake input and screenshots through KWin.

Run: test_plasma_wayland.py --binary <vexo-alarm> --xclose <xclose> --fake-input <fake_input>
"""

import unittest

import rig
from desktop_round import Host, bell_round
from rig import Paths, Rig, desktops, say


class KwinHost(Host):
    """Plasma's panel on Wayland: X11's clicks would reach XWayland's windows only."""

    def click(self, r, at, button=1, count=1):
        steps = ["move", str(at[0]), str(at[1])]
        for i in range(count):
            steps += (["wait", "80"] if i else []) + ["press", str(button), "wait", "30",
                                                      "release", str(button)]
        r.desktop.input(*steps)

    def rest(self, r, at):
        r.desktop.input("move", str(at[0]), str(at[1]))


# The panel's right half; the task manager's button for the window, at the left, shows the
# window's bell too.
HOST = KwinHost("plasma-wayland", area=(512, 708, 512, 60), menu_area=(400, 380, 624, 320))


class PlasmaWayland(unittest.TestCase):
    def test_bell_on_plasma_wayland(self):
        self.assertTrue(Paths.fake_input, "no --fake-input given")
        with Rig("plasma-wayland", desktop=desktops.PlasmaWayland) as r:
            came_up = r.desktop.start(Paths.fake_input)
            say(f"Plasma on Wayland served after {came_up:.1f} s")
            # Started as from the session: Qt's platform left to the program, which takes
            # XWayland.
            size = bell_round(self, r, HOST, b"=On Wayland", lambda: r.start_app(platform=None))
            say(f"Plasma on Wayland: the bell at {size}")


if __name__ == "__main__":
    rig.main()
