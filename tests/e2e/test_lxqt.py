#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""LXQt 1.2's default panel (on Xvfb with openbox): the bell in its Status Notifier plugin, and
the whole round of desktop_round. Then the panel with its XEmbed "System Tray" plugin alone, which
docks icons below the panel where nothing shows them (a GTK status icon fares the same): the
program says on stderr what the user can do, and runs on.

Run: test_lxqt.py --binary <vexo-alarm> --xclose <xclose>
"""

import unittest

import rig
from desktop_round import Host, bell_round
from rig import Rig, say, wait_until

# The bottom panel's right end; the task bar's button for the window ends before it.
HOST = Host("lxqt", area=(800, 740, 224, 28), menu_area=(700, 520, 324, 220))


class Lxqt(unittest.TestCase):
    def test_bell_on_lxqt(self):
        with Rig("lxqt") as r:
            r.start_lxqt()
            say(f"LXQt: the bell at {bell_round(self, r, HOST, b'=On LXQt')}")

            r.end(r.process("lxqt-panel"))
            r.start_lxqt_panel(plugins=["mainmenu", "taskbar", "tray", "worldclock"])
            r.wait_xembed_tray()
            r.write_alarms(b"")
            # As the session starts it.
            r.start_app(XDG_CURRENT_DESKTOP="LXQt")
            wait_until(r.main_window, 40, "the main window")
            self.assertIsNone(r.bell_on_screen(HOST.area), "a bell showed after all")
            r.close_main_window()
            r.assert_exit_ok()
            self.assertIn("vexo-alarm: LXQt's System Tray plugin shows no icons: add the Status "
                          "Notifier plugin to the panel to see the bell\n", r.app_output())


if __name__ == "__main__":
    rig.main()
