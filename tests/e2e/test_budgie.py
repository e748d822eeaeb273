#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Budgie 10.7 (budgie-wm and budgie-panel on Xvfb): the bell as an XEmbed icon in the panel's
System Tray, and the whole round of desktop_round.

Run: test_budgie.py --binary <vexo-alarm> --xclose <xclose>
"""

import unittest

import rig
from desktop_round import Host, bell_round
from rig import Rig, say

# The bottom panel's right end.
HOST = Host("budgie", area=(700, 720, 324, 48), menu_area=(600, 500, 424, 220))


class Budgie(unittest.TestCase):
    def test_bell_on_budgie(self):
        with Rig("budgie") as r:
            r.start_budgie()
            say(f"Budgie: the bell at {bell_round(self, r, HOST, b'=On Budgie')}")


if __name__ == "__main__":
    rig.main()
