#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A notification area that comes after the program (at log-in, an autostart entry often starts
before the panel): the program waits for one and then comes up as usual, bell and window, with
no error. Once with trayer (XEmbed) on Xvfb, once with waybar (StatusNotifierItem) on sway, each
started 8 s after the program, past half of the program's 15 s wait. The XEmbed side runs on a
display other than :0, where the tray's selection is still named after screen 0: the window must
come with the tray, long before the wait would have given out.

Run: test_late_panel.py --binary <vexo-alarm> --xclose <xclose>
"""

import time
import unittest

import rig
from rig import Rig, desktops, wait_until

LATE = 8.0
# The window comes this soon after the tray, while the program's wait still had 7 s to run: a
# program that missed the tray would show its window only when the wait gave out.
WITH_THE_TRAY = 5.0


class LatePanel(unittest.TestCase):
    def test_xembed_tray_comes_late(self):
        with Rig("late-xembed") as r:
            self.assertNotEqual(r.desktop.start_display_not_zero(), ":0")
            r.write_alarms(b"")
            r.start_app()
            time.sleep(LATE)
            self.assertEqual(r.screen.named_windows(), [], "a window before there was a tray")
            r.desktop.start_tray()
            wait_until(r.screen.main_window, WITH_THE_TRAY, "the main window with the tray")
            wait_until(r.screen.tray_icon, 10, "the bell in the tray")
            self.assertEqual(r.screen.icon_colour(), "yellow")
            self.assertEqual(r.screen.visible_boxes(), [], "an error box")
            r.screen.close_main_window()
            r.assert_exit_ok()
            self.assertNotIn("Notification Icon", r.app_output())

    def test_status_notifier_host_comes_late(self):
        with Rig("late-sni", desktop=desktops.Sway) as r:
            r.desktop.start_compositor()
            r.bus.start()
            r.write_alarms(b"")
            r.start_app(platform=None)
            time.sleep(LATE)
            self.assertEqual(r.desktop.windows(), [], "a window before there was a tray")
            r.desktop.start_waybar()
            window = wait_until(r.desktop.main_window, WITH_THE_TRAY, "the main window with waybar")
            self.assertEqual(window["shell"], "xwayland")
            wait_until(r.sni.item, 10, "the bell in waybar")
            self.assertEqual(r.sni.icon_colour(), "yellow")
            self.assertEqual(len(r.desktop.windows()), 1, "an error box beside the window")
            r.desktop.swaymsg('[title="^Vexo alarm$"] kill')
            r.assert_exit_ok()
            self.assertNotIn("Notification Icon", r.app_output())


if __name__ == "__main__":
    rig.main()
