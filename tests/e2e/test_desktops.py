#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The other desktops of Debian 12, each on Xvfb with its own panel, started once for the whole
round of desktop_round (the bell drawn sharp at the panel's size, its clicks and double clicks):

- MATE 1.27 (marco, mate-panel): the bell as a StatusNotifierItem, then, with D-Bus off for the
  program, as an XEmbed icon in the same panel;
- Cinnamon 5.6 (software GL; xapp-sn-watcher as the StatusNotifierItem watcher);
- LXQt 1.2's default panel (its Status Notifier plugin), then the panel with its XEmbed "System
  Tray" plugin alone, which docks icons below the panel where nothing shows them (a GTK status
  icon fares the same): the program says on stderr what the user can do, and runs on;
- Budgie 10.7 (budgie-wm, budgie-panel): an XEmbed icon in its System Tray.

Each desktop is a test case of its own, run as a test of its own: `test_desktops.py Mate`.

Run: test_desktops.py --binary <vexo-alarm> --xclose <xclose> [CASE]
"""

import unittest

import rig
from desktop_round import Host, bell_round
from rig import Rig, desktops, say, wait_until

# Each host's notification area, away from the window list or task bar that shows the window's
# bell too, and where a menu from the bell would open.
MATE = Host("mate", area=(700, 0, 324, 24), menu_area=(600, 24, 424, 200))
CINNAMON = Host("cinnamon", area=(700, 728, 324, 40), menu_area=(600, 500, 424, 228))
LXQT = Host("lxqt", area=(800, 740, 224, 28), menu_area=(700, 520, 324, 220))
BUDGIE = Host("budgie", area=(700, 720, 324, 48), menu_area=(600, 500, 424, 220))


class Mate(unittest.TestCase):
    def test_bell_on_mate_both_kinds(self):
        with Rig("mate", desktop=desktops.Mate) as r:
            r.desktop.start()
            say(f"MATE, StatusNotifierItem: the bell at {bell_round(self, r, MATE, b'=SNI')}")
            self.assertEqual(r.sni.items(), [], "the item outlived the program")
            size = bell_round(self, r, MATE, b"=XEmbed",
                              lambda: r.start_app(DBUS_SESSION_BUS_ADDRESS="disabled:"))
            say(f"MATE, XEmbed: the bell at {size}")


class Cinnamon(unittest.TestCase):
    def test_bell_on_cinnamon(self):
        with Rig("cinnamon", desktop=desktops.Cinnamon) as r:
            r.desktop.start()
            say(f"Cinnamon: the bell at {bell_round(self, r, CINNAMON, b'=On Cinnamon')}")


class Lxqt(unittest.TestCase):
    def test_bell_on_lxqt_and_its_system_tray_alone(self):
        with Rig("lxqt", desktop=desktops.Lxqt) as r:
            r.desktop.start()
            say(f"LXQt: the bell at {bell_round(self, r, LXQT, b'=On LXQt')}")

            r.end(r.process("lxqt-panel"))
            r.desktop.start_panel(plugins=["mainmenu", "taskbar", "tray", "worldclock"])
            r.desktop.wait_xembed_tray()
            r.write_alarms(b"")
            # As the session starts it.
            r.start_app(XDG_CURRENT_DESKTOP="LXQt")
            wait_until(r.screen.main_window, 40, "the main window")
            self.assertIsNone(r.screen.bell(LXQT.area), "a bell showed after all")
            r.screen.close_main_window()
            r.assert_exit_ok()
            self.assertIn("vexo-alarm: LXQt's System Tray plugin shows no icons: add the Status "
                          "Notifier plugin to the panel to see the bell\n", r.app_output())


class Budgie(unittest.TestCase):
    def test_bell_on_budgie(self):
        with Rig("budgie", desktop=desktops.Budgie) as r:
            r.desktop.start()
            say(f"Budgie: the bell at {bell_round(self, r, BUDGIE, b'=On Budgie')}")


if __name__ == "__main__":
    rig.main()
