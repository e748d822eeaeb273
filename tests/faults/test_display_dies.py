#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The X server killed under the running program, as a session that ends without asking its
programs first: the program saves both files as a close does (the list purged, the settings
rewritten with the window where it stood) and ends with exit code 0.

Run: test_display_dies.py --binary <vexo-alarm> --xclose <xclose>
"""

import signal
import unittest

import faults
from faults import (PREFIX, Rig, alarm_lines, file_bytes, ini, purged, save_errors, settings,
                    start_program, temporaries, wait_exit, wait_main_window, wait_until)

OLD_INI = ini(settings(message=b"0", top=b"60", left=b"-030", tone=b"0x3E8",
                       last=PREFIX + b"Before"))
# Where the test moves the window before the display goes.
LEFT, TOP = 123, 45
NEW_INI = ini(settings(message=b"0", top=b"%d" % TOP, left=b"%d" % LEFT, tone=b"1000",
                       last=PREFIX + b"Before"))


class DisplayDies(unittest.TestCase):
    def test_files_saved_and_exit_code_0(self):
        lines = alarm_lines(200)
        with Rig("display-dies") as r:
            r.desktop.start()
            r.write_alarms(file_bytes(lines))
            r.write_ini(OLD_INI)
            process = start_program(r, "program")
            main = wait_main_window(r, process)
            r.screen.xdotool("windowmove", "--sync", str(main.id), str(LEFT), str(TOP))
            wait_until(lambda: (r.screen.main_window().x, r.screen.main_window().y)
                       == (LEFT, TOP), 10, "the window to move")
            r.screen.caught_up()

            r.process("xvfb").send_signal(signal.SIGKILL)
            code = wait_exit(process, 30, r.log("program"))
            self.assertEqual(r.read(r.alarms_path), file_bytes(purged(lines)))
            self.assertEqual(r.read(r.ini_path), NEW_INI)
            self.assertEqual(temporaries(r.folder), [])
            self.assertEqual(save_errors(r.log("program")), [])
            # Checked last, so that a failure here says the files were saved all the same.
            self.assertEqual(code, 0, f"the files were saved, but the program exited with "
                             f"code {code}\n{r.log('program')}")


if __name__ == "__main__":
    faults.main()
