#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A stall across an alarm's second loses no alarm: the program is stopped with SIGSTOP for 3 s
over the second, and when it goes on it rings that alarm, as if its tick had come on time. Once
with the window shown (its clock timer comes late) and once minimised to the notification area
(its sleep's wake comes late). Nothing is said on stderr about alarms passed over: a stall of
seconds is made up for, not reported.

Run: test_stall.py --binary <vexo-alarm> --xclose <xclose>
"""

import signal
import time
import unittest

import faults
from faults import PREFIX, Rig, wait_until
from rig import poll, time_text

# The stop begins this long before the alarm's second, and lasts this long.
BEFORE = 1.5
STOPPED = 3.0


class Stall(unittest.TestCase):
    def stall_across_an_alarm(self, r, minimised):
        alarm = r.start_with_alarm(lambda at: time_text(at) + b"=After the stall\r\n",
                                   lambda: wait_until(r.screen.main_window, 30,
                                                      "the main window"), 8)
        wait_until(lambda: r.screen.icon_colour() == "yellow", 10, "the quiet bell")
        if minimised:
            main = r.screen.main_window()
            r.screen.xdotool("windowminimize", "--sync", str(main.id))
            wait_until(lambda: not r.screen.main_window(), 10, "the window to hide")
        self.assertGreater(alarm - BEFORE - time.time(), 0.2, "no time left before the stop")
        time.sleep(alarm - BEFORE - time.time())
        r.app.send_signal(signal.SIGSTOP)
        try:
            time.sleep(STOPPED)
        finally:
            r.app.send_signal(signal.SIGCONT)
        self.assertGreater(time.time(), alarm + 1, "the stop did not outlast the alarm's second")
        self.assertTrue(poll(lambda: r.screen.icon_colour() == "red", 5),
                        f"the alarm whose second passed during the stall did not ring: "
                        f"{r.screen.icon_colour()}")
        r.screen.click_icon()
        self.assertTrue(poll(lambda: r.screen.icon_colour() == "yellow", 5),
                        "the click did not stop it")
        r.screen.close_main_window()
        r.assert_exit_ok()
        self.assertIn(b"\r\nLastMessage=" + PREFIX + b"After the stall\r\n", r.read(r.ini_path))
        self.assertNotIn("did not ring", r.app_output())

    def test_shown(self):
        with Rig("stall-shown") as r:
            r.desktop.start()
            self.stall_across_an_alarm(r, minimised=False)

    def test_minimised(self):
        with Rig("stall-minimised") as r:
            r.desktop.start(window_manager=True)
            self.stall_across_an_alarm(r, minimised=True)


if __name__ == "__main__":
    faults.main()
