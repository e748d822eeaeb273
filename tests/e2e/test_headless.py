#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The headless runner that ./run uses on a machine without a screen: it shows the program on a
virtual display with a tray, answers the first start's box, saves a screenshot, and on Ctrl+C
lets the program close as its close button does (both files saved), ends the display and the
tray host, and passes the program's exit status on.

Run: test_headless.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import re
import signal
import stat
import sys
import unittest

import rig
from rig import Rig, wait_until

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "scripts",
                      "headless.py")
DEFAULT_INI = (b"[Settings]\r\nMessage=1\r\nFormTop=10\r\nFormLeft=10\r\nBeepTone=700\r\n"
               b"LastMessage=\r\n")


def start_runner(r, program):
    """The runner on a program, as ./run starts it, its output in headless.log; the rig's
    process is the subreaper that inherits whatever the runner leaves behind. The runner's own
    rig lies inside this test's folder and is kept, so that a failure shows its hosts' logs
    too; this test's rig removes it with its own folder."""
    env = r.app_env(platform=None)
    env.update(PYTHONPATH=os.environ["PYTHONPATH"], TMPDIR=r.root, VEXO_E2E_KEEP="1")
    return r.spawn("headless", [sys.executable, RUNNER, program], env=env)


def left_behind():
    """This process's children: after the runner has ended, what it left running."""
    return [(pid, name) for pid, name, state in rig.children(os.getpid())]


class HeadlessRun(unittest.TestCase):
    def test_ctrl_c_saves_and_leaves_nothing_behind(self):
        with Rig("headless") as r:
            runner = start_runner(r, r.exe)
            output = wait_until(lambda: "press Ctrl+C" in r.log("headless") and r.log("headless"),
                                150, "the runner to say how to stop it")
            display = re.search(r"virtual display (:\d+);", output).group(1)
            shot = re.search(r"^Screenshot: (\S+)$", output, re.MULTILINE)
            self.assertIsNotNone(shot, output)
            try:
                with open(shot.group(1), "rb") as file:
                    self.assertEqual(file.read(8), b"\x89PNG\r\n\x1a\n")
            finally:
                os.unlink(shot.group(1))
            # Probed on the runner's display, through the rig's own window helpers.
            r.desktop.display = display
            self.assertEqual(r.screen.visible_boxes(), [], "the first start's box was not answered")
            self.assertIsNotNone(r.screen.main_window(), "no main window on the display")

            runner.send_signal(signal.SIGINT)
            self.assertEqual(runner.wait(timeout=90), 0, r.log("headless"))
            r.desktop.display = None
            self.assertEqual(left_behind(), [], "processes the runner left running")
            self.assertFalse(os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"),
                             "the display's socket is still there")
            self.assertEqual(r.read(r.alarms_path), b"")
            self.assertEqual(r.read(r.ini_path), DEFAULT_INI)

    def test_exit_status_passed_on(self):
        with Rig("headless-status") as r:
            program = os.path.join(r.folder, "ends-at-once")
            with open(program, "w") as file:
                file.write("#!/bin/sh\nexit 7\n")
            os.chmod(program, stat.S_IRWXU)
            runner = start_runner(r, program)
            self.assertEqual(runner.wait(timeout=150), 7, r.log("headless"))
            self.assertNotIn("Screenshot", r.log("headless"), "a screenshot of nothing")
            self.assertEqual(left_behind(), [], "processes the runner left running")


if __name__ == "__main__":
    rig.main()
