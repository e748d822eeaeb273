#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A settings file of 256 MiB of line ends, far above what a settings file may hold: the program
starts at once with the default settings and says why, closes promptly, keeps the very file as
vexo-alarm.INI.bak and saves the new settings in its place.

The time to the window and the close are printed; the bounds asserted here only tell a hang from
a slow machine (the settings file's figures are measured by the benchmarks).

Run: test_huge_settings.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import time
import unittest

import faults
from faults import (Rig, ini, save_errors, say, settings, start_program, temporaries, wait_exit,
                    wait_main_window, xclose)

SIZE = 256 << 20
CHUNK = 1 << 20
WINDOW_BOUND = 30.0  # seconds, with the sanitizers
CLOSE_BOUND = 30.0


def peak_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return -1


class HugeSettingsFile(unittest.TestCase):
    def test_a_huge_settings_file_is_kept_aside(self):
        with Rig("huge-settings") as r:
            r.desktop.start()
            # A list that loads, so that no box stands before the window.
            r.write_alarms(b"25:00:00=kept\r\n")
            r.write_ini(b"")
            with open(r.ini_path, "wb") as file:
                for _ in range(SIZE // CHUNK):
                    file.write(b"\r\n" * (CHUNK // 2))
            inode = os.stat(r.ini_path).st_ino

            started = time.monotonic()
            process = start_program(r, "program")
            window = wait_main_window(r, process, timeout=WINDOW_BOUND)
            say(f"256 MiB settings file: start to window {time.monotonic() - started:.2f} s, "
                f"peak {peak_mib(process.pid):.0f} MiB (sanitizer build)")

            started = time.monotonic()
            xclose(r, window)
            self.assertEqual(wait_exit(process, CLOSE_BOUND, r.log("program")), 0,
                             r.log("program"))
            say(f"close: {time.monotonic() - started:.2f} s")
            self.assertEqual(save_errors(r.log("program")), [
                f"vexo-alarm: cannot load {r.ini_path}: larger than 1 MiB",
                f"vexo-alarm: {r.ini_path} could not be loaded at start; it is kept as "
                f"{r.ini_path}.bak"])
            self.assertEqual(r.read(r.ini_path), ini(settings()))
            self.assertEqual(r.read(r.alarms_path), b"25:00:00=kept\r\n")
            kept = r.ini_path + ".bak"
            self.assertEqual(os.stat(kept).st_ino, inode, "the very file, not a copy")
            self.assertEqual(os.stat(kept).st_size, SIZE)
            with open(kept, "rb") as file:
                self.assertEqual(file.read(CHUNK), b"\r\n" * (CHUNK // 2))
                file.seek(SIZE - CHUNK)
                self.assertEqual(file.read(), b"\r\n" * (CHUNK // 2))
            self.assertEqual(temporaries(r.folder), [])


if __name__ == "__main__":
    faults.main()
