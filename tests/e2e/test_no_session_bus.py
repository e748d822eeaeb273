#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Without a session bus (no DBUS_SESSION_BUS_ADDRESS, no bus socket in the runtime folder), as
on a bare X session or over ssh -X: the program takes the XEmbed tray, and once it has ended it
has left nothing running. libdbus would otherwise start a bus daemon of its own (dbus-launch
--autolaunch) that outlives it.

Run: test_no_session_bus.py --binary <vexo-alarm> --xclose <xclose>
"""

import unittest

import rig
from rig import Rig, wait_until


class NoSessionBus(unittest.TestCase):
    def test_xembed_tray_and_nothing_left_running(self):
        with Rig("no-bus") as r:
            r.desktop.start()
            r.write_alarms(b"")
            r.start_app(DBUS_SESSION_BUS_ADDRESS=None)
            wait_until(r.screen.main_window, 30, "the main window")
            wait_until(r.screen.tray_icon, 30, "the bell in the XEmbed tray")
            r.screen.close_main_window()
            r.assert_exit_ok()
            # Whatever the program started and left is this test's child now.
            self.assertEqual(rig.orphans(), [], r.app_output())


if __name__ == "__main__":
    rig.main()
