#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""MATE 1.27 (marco and mate-panel on Xvfb): the bell in the top panel's notification area, once
as a StatusNotifierItem on the session bus and once, with D-Bus off for the program, as an XEmbed
icon in the same panel. The whole round of desktop_round on each.

Run: test_mate.py --binary <vexo-alarm> --xclose <xclose>
"""

import unittest

import rig
from desktop_round import Host, bell_round
from rig import Rig, say

TOP_RIGHT = Host("mate", area=(700, 0, 324, 24), menu_area=(600, 24, 424, 200))


class Mate(unittest.TestCase):
    def test_bell_on_mate_both_kinds(self):
        with Rig("mate") as r:
            r.start_mate()
            say(f"MATE, StatusNotifierItem: the bell at {bell_round(self, r, TOP_RIGHT, b'=SNI')}")
            self.assertEqual(r.sni_items(), [], "the item outlived the program")

            def without_bus():
                r.start_app(DBUS_SESSION_BUS_ADDRESS="disabled:")
            size = bell_round(self, r, TOP_RIGHT, b"=XEmbed", without_bus)
            say(f"MATE, XEmbed: the bell at {size}")


if __name__ == "__main__":
    rig.main()
