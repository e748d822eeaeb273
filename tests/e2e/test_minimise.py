#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Minimising leaves only the notification-area icon: the window and its taskbar entry go; a
single click on the icon does not bring them back, a double click of any of the three buttons
does, at the same place, in front and with the focus. Runs under a real window manager (openbox),
since only a window manager minimises.

Run: test_minimise.py --binary <vexo-alarm> --xclose <xclose>
"""

import time
import unittest

import rig
from rig import Rig, wait_until

# Longer than any double-click interval, so that two clicks count as two.
APART = 0.6


def client_list(r):
    """The windows that a taskbar shows: the window manager's _NET_CLIENT_LIST."""
    out = r.run(["xprop", "-root", "_NET_CLIENT_LIST"]).stdout
    return {int(word.strip(","), 16) for word in out.split() if word.startswith("0x")}


class MinimiseRestore(unittest.TestCase):
    def test_minimise_hides_and_double_click_restores(self):
        with Rig("minimise") as r:
            r.desktop.start(window_manager=True)
            r.write_alarms(b"")
            r.start_app()
            main = wait_until(r.screen.main_window, 20, "the main window")
            wait_until(lambda: main.id in client_list(r), 10, "the window's taskbar entry")
            time.sleep(0.3)  # let the window manager settle its frame
            main = r.screen.main_window()

            # A double click of any button restores; a single one of none does.
            for button, name in ((1, "left"), (3, "right"), (2, "middle")):
                with self.subTest(button=name):
                    r.screen.xdotool("windowminimize", "--sync", str(main.id))
                    wait_until(lambda: not r.screen.main_window(), 10, "the window to hide")
                    r.screen.caught_up()
                    self.assertIsNone(r.screen.main_window(), "the window came back by itself")
                    self.assertNotIn(main.id, client_list(r), "the taskbar entry stayed")
                    self.assertEqual(r.screen.icon_colour(), "yellow",
                                     "only the icon should be left")

                    r.screen.click_icon(button=button)
                    time.sleep(APART)
                    r.screen.caught_up()
                    self.assertIsNone(r.screen.main_window(),
                                      f"a single {name} click showed the window")

                    r.screen.click_icon(repeat=2, button=button)
                    back = wait_until(r.screen.main_window, 10,
                                      f"the window after a {name} double click")
                    self.assertEqual((back.id, back.x, back.y, back.width, back.height),
                                     (main.id, main.x, main.y, main.width, main.height))
                    wait_until(lambda: main.id in client_list(r), 10,
                               "the taskbar entry to return")
                    wait_until(lambda: r.run(["xdotool", "getactivewindow"]).stdout.strip()
                               == str(main.id), 10, "the window to become the active one")
                    time.sleep(APART)

            # Back to the start position in the settings file: the window did not wander.
            r.screen.close_main_window()
            r.assert_exit_ok()
            self.assertIn(b"FormTop=10\r\nFormLeft=10\r\n", r.read(r.ini_path))


if __name__ == "__main__":
    rig.main()
