#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""LXQt 1.2's default panel (on Xvfb with openbox): the bell in its Status Notifier plugin, and
the whole round of desktop_round.

Run: test_lxqt.py --binary <vexo-alarm> --xclose <xclose>
"""

import unittest

import rig
from desktop_round import Host, bell_round
from rig import Rig, say

# The bottom panel's right end; the task bar's button for the window ends before it.
HOST = Host("lxqt", area=(800, 740, 224, 28), menu_area=(700, 520, 324, 220))


class Lxqt(unittest.TestCase):
    def test_bell_on_lxqt(self):
        with Rig("lxqt") as r:
            r.start_lxqt()
            say(f"LXQt: the bell at {bell_round(self, r, HOST, b'=On LXQt')}")


if __name__ == "__main__":
    rig.main()
