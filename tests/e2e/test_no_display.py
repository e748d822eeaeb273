#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Started with no display to show its window on, the program says so in one line on stderr and
ends with exit code 0, having touched neither file: no abort, no core. The display may be missing,
gone (a socket left behind by a session that ended), or one that Qt has no platform for.

Run: test_no_display.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import socket
import unittest

import rig
from rig import Rig

ALARMS = b"7:00:00=Untouched\r\n"


class NoDisplay(unittest.TestCase):
    def test_one_line_and_exit_code_0(self):
        cases = (
            ("no display at all", {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"),
            ("an X display that does not answer", {"DISPLAY": ":64999"},
             "the X display :64999 does not answer"),
            ("the X platform chosen, no DISPLAY", {"QT_QPA_PLATFORM": "xcb"},
             "DISPLAY is not set"),
            ("a Wayland socket left behind, no DISPLAY", {"WAYLAND_DISPLAY": "wayland-gone"},
             "the Wayland display wayland-gone does not answer"),
            ("the same, the Wayland platform chosen",
             {"WAYLAND_DISPLAY": "wayland-gone", "QT_QPA_PLATFORM": "wayland"},
             "the Wayland display wayland-gone does not answer"),
            ("the same beside an X display that does not answer",
             {"WAYLAND_DISPLAY": "wayland-gone", "DISPLAY": ":64999"},
             "the X display :64999 does not answer"),
            ("a platform that Qt does not have", {"QT_QPA_PLATFORM": "nonesuch"},
             'Qt could not start the platform "nonesuch"'),
        )
        for name, variables, reason in cases:
            with self.subTest(name), Rig("no-display") as r:
                # A compositor's socket whose compositor has ended: the file is there, and
                # nothing listens on it.
                stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                stale.bind(os.path.join(r.runtime, "wayland-gone"))
                stale.close()
                r.write_alarms(ALARMS)
                r.start_app(platform=None, **variables)
                r.assert_exit_ok()
                self.assertEqual(r.app_output(),
                                 f"vexo-alarm: no display to show the window on: {reason}\n")
                self.assertEqual(r.read(r.alarms_path), ALARMS)
                with self.assertRaises(FileNotFoundError):
                    r.read(r.ini_path)


if __name__ == "__main__":
    rig.main()
