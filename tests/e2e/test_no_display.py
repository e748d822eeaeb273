#!/usr/bin/env python3
"""Started with no display to show its window on, the program says so in one line on stderr and
ends with exit code 0, having touched neither file: no abort, no core.

Run: test_no_display.py --binary <vexo-alarm> --xclose <xclose>
"""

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
        )
        for name, variables, reason in cases:
            with self.subTest(name), Rig("no-display") as r:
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
