#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A load that runs out of memory: a 100 MB alarms file of 2,000,000 lines, and the program under
an address-space limit of 500 MB. The load fails, the box says so, and the close keeps the file
as it was (as Alarms.alm.bak, the very file), with one line on stderr naming the file and why.

The sanitizers reserve terabytes of address space, so this test runs the release build.

Run: test_out_of_memory.py --binary <release vexo-alarm> --xclose <xclose>
"""

import os
import unittest

import faults
from faults import Rig, save_errors, start_program, wait_exit, wait_main_window, xclose
from rig import wait_until

# The program takes about 310 MB of address space before it loads anything here (the
# reproduction had 400 MB in all): 190 MB more hold the file but not its lines as well.
LIMIT = 500_000 * 1024  # ulimit -v 500000
LINE = b"12:00:00=" + b"x" * 39 + b"\r\n"  # 50 bytes


class OutOfMemory(unittest.TestCase):
    def test_a_load_that_runs_out_of_memory_keeps_the_file(self):
        with Rig("out-of-memory") as r:
            r.desktop.start()
            with open(r.alarms_path, "wb") as file:
                for _ in range(20):
                    file.write(LINE * 100_000)
            size = os.stat(r.alarms_path).st_size
            inode = os.stat(r.alarms_path).st_ino

            process = start_program(r, "program", prefix=["prlimit", f"--as={LIMIT}", "--"])
            wait_until(r.screen.visible_boxes, 60, "the load's box")
            r.screen.answer_box()
            window = wait_main_window(r, process, timeout=60)
            xclose(r, window)
            self.assertEqual(wait_exit(process, 60, r.log("program")), 0, r.log("program"))

            lines = save_errors(r.log("program"))
            self.assertEqual(lines, [
                f"vexo-alarm: cannot load {r.alarms_path}: out of memory",
                f"vexo-alarm: {r.alarms_path} could not be loaded at start; it is kept as "
                f"{r.alarms_path}.bak"], r.log("program"))
            kept = r.alarms_path + ".bak"
            self.assertEqual(os.stat(kept).st_ino, inode, "the very file, not a copy")
            self.assertEqual(os.stat(kept).st_size, size)
            self.assertEqual(os.stat(r.alarms_path).st_size, 0)


if __name__ == "__main__":
    faults.main()
