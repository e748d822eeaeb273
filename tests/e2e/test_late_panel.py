#!/usr/bin/env python3
"""A notification area that comes after the program (at log-in, an autostart entry often starts
before the panel): the program waits for one and then comes up as usual, bell and window, with
no error. Once with trayer (XEmbed) on Xvfb, once with waybar (StatusNotifierItem) on sway, each
started 3 s after the program.

Run: test_late_panel.py --binary <vexo-alarm> --xclose <xclose>
"""

import time
import unittest

import rig
from rig import Rig, wait_until

LATE = 3.0


class LatePanel(unittest.TestCase):
    def test_xembed_tray_comes_late(self):
        with Rig("late-xembed") as r:
            r.start_display()
            r.write_alarms(b"")
            r.start_app()
            time.sleep(LATE)
            self.assertEqual(r.named_windows(), [], "a window before there was a tray")
            r.start_tray()
            wait_until(r.main_window, 20, "the main window")
            wait_until(r.tray_icon, 10, "the bell in the tray")
            self.assertEqual(r.icon_colour(), "yellow")
            self.assertEqual(r.visible_boxes(), [], "an error box")
            r.close_main_window()
            r.assert_exit_ok()
            self.assertNotIn("Notification Icon", r.app_output())

    def test_status_notifier_host_comes_late(self):
        with Rig("late-sni") as r:
            r.start_sway()
            r.start_session_bus()
            r.write_alarms(b"")
            r.start_app(platform=None)
            time.sleep(LATE)
            self.assertEqual(r.sway_windows(), [], "a window before there was a tray")
            r.start_waybar()
            window = wait_until(r.sway_main_window, 20, "the main window")
            self.assertEqual(window["shell"], "xwayland")
            wait_until(r.sni_item, 10, "the bell in waybar")
            self.assertEqual(r.sni_icon_colour(), "yellow")
            self.assertEqual(len(r.sway_windows()), 1, "an error box beside the window")
            r.swaymsg('[title="^Vexo alarm$"] kill')
            r.assert_exit_ok()
            self.assertNotIn("Notification Icon", r.app_output())


if __name__ == "__main__":
    rig.main()
