#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Without a notification area the program cannot live: on a display with no tray host it waits
for one, then shows one error box (stop icon, the read-error text about the icon, also printed on
stderr), never its main window, and ends with exit code 0 once the box is answered, having touched
neither file.

Run: test_no_tray.py --binary <vexo-alarm> --xclose <xclose>
"""

import time
import unittest

import rig
from rig import RED, Rig, wait_until


class NoTrayHost(unittest.TestCase):
    def test_error_box_then_exit_without_a_window(self):
        alarms = b"07:00:00=Untouched\r\n\r\n"
        with Rig("no-tray") as r:
            r.desktop.start_display()
            r.write_alarms(alarms)
            r.start_app()
            box = wait_until(lambda: (r.screen.visible_boxes() or [None])[0], 30, "the error box")
            # Let a window that would follow the box have its chance to show.
            r.screen.caught_up(box)
            shown = [w.id for w in r.screen.named_windows() if w.viewable]
            self.assertEqual(shown, [box.id], "exactly one window, the box, may show")
            self.assertIsNone(r.screen.main_window())
            # Told apart from the plain load notice by its stop icon and its long text: the
            # notice is a small box with no icon.
            self.assertGreater(r.screen.pixels(box).get(RED, 0), 100, "no stop icon in the box")
            self.assertGreater(box.width, 400, f"box too narrow for the read-error text: {box}")
            r.screen.answer_box()
            r.assert_exit_ok()
            self.assertIn("vexo-alarm: Error reading TrayIcon1.Visible: Cannot Create System "
                          "Shell Notification Icon.\n", r.app_output(), "no line on stderr")
            self.assertIsNone(r.screen.main_window(viewable=False))
            # The window was never built, so nothing was loaded and nothing saved.
            self.assertEqual(r.read(r.alarms_path), alarms)
            with self.assertRaises(FileNotFoundError):
                r.read(r.ini_path)


if __name__ == "__main__":
    rig.main()
