#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A click on the bell is the left button's release over it: holding the button down leaves the
alarm ringing and the bell red, and so does releasing it away from the bell; the release over it
acknowledges the alarm. The right and the middle button's clicks are no clicks at all. (No audio
server here: the ringing runs silently, the bell shows it.)

Run: test_tray_click.py --binary <vexo-alarm> --xclose <xclose>
"""

import time
import unittest

import rig
from rig import Rig, poll, time_text, wait_until


class TrayClick(unittest.TestCase):
    def test_the_release_acknowledges(self):
        with Rig("tray-click") as r:
            r.desktop.start()
            alarm = r.start_with_alarm(lambda at: time_text(at) + b"=Press and hold\r\n",
                                       lambda: wait_until(r.screen.main_window, 30,
                                                          "the main window"), 4)
            self.assertTrue(poll(lambda: r.screen.icon_colour() == "red", alarm - time.time() + 3),
                            "the alarm did not ring")
            for button in (3, 2):
                r.screen.click_icon(button=button)
                r.screen.caught_up()
                self.assertEqual(r.screen.icon_colour(), "red", f"button {button} acknowledged")
            icon = r.screen.tray_icon()
            r.screen.xdotool("mousemove", "--window", str(icon.id), "11", "11", "mousedown", "1")
            r.screen.caught_up()
            self.assertEqual(r.screen.icon_colour(), "red",
                             "the press alone acknowledged the alarm")
            # Pressed on the bell and released away from it: no click.
            r.screen.xdotool("mousemove", "--sync", "300", "300", "mouseup", "1")
            r.screen.caught_up()
            self.assertEqual(r.screen.icon_colour(), "red",
                             "a release away from the bell acknowledged")
            r.screen.xdotool("mousemove", "--window", str(icon.id), "11", "11", "mousedown", "1")
            time.sleep(0.3)
            r.screen.xdotool("mouseup", "1")
            self.assertTrue(poll(lambda: r.screen.icon_colour() == "yellow", 2.0),
                            "the release did not acknowledge the alarm")
            r.screen.close_main_window()
            r.assert_exit_ok()


if __name__ == "__main__":
    rig.main()
