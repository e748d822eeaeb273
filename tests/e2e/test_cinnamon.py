#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Cinnamon 5.6 (software GL on Xvfb, xapp-sn-watcher as the StatusNotifierItem watcher): the
bell in the bottom panel's notification area, drawn sharp at the panel's size, and the whole
round of desktop_round.

Run: test_cinnamon.py --binary <vexo-alarm> --xclose <xclose>
"""

import unittest

import rig
from desktop_round import Host, bell_round
from rig import Rig, say

# The bottom panel's right end; the window list, which shows the window's bell too, is at the
# left.
HOST = Host("cinnamon", area=(700, 728, 324, 40), menu_area=(600, 500, 424, 228))


class Cinnamon(unittest.TestCase):
    def test_bell_on_cinnamon(self):
        with Rig("cinnamon") as r:
            r.start_cinnamon()
            say(f"Cinnamon: the bell at {bell_round(self, r, HOST, b'=On Cinnamon')}")


if __name__ == "__main__":
    rig.main()
