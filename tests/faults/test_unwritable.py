#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Files that cannot be written at close: a read-only alarms file, a read-only settings file, a
read-only folder, and the program's folder removed while it runs (the program goes on from its
deleted executable, as Linux allows). The program runs, closes by the close button without any
box, exits with code 0, names the file that was not saved in one line on stderr, and leaves
everything it could not replace as it was. A failed alarms save skips the settings save.

Run: test_unwritable.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import shutil
import time
import unittest

import faults
from faults import (PREFIX, Rig, alarm_lines, file_bytes, ini, purged, save_errors, settings,
                    start_program, temporaries, wait_main_window, xclose)

LINES = alarm_lines(200)
OLD_ALARMS, NEW_ALARMS = file_bytes(LINES), file_bytes(purged(LINES))
OLD_INI = ini(settings(message=b"-1", top=b"0x64", last=PREFIX + b"Kept  "))
NEW_INI = ini(settings(message=b"1", top=b"100", last=PREFIX + b"Kept"))


def read_only_alarms(r):
    os.chmod(r.alarms_path, 0o444)


def read_only_settings(r):
    os.chmod(r.ini_path, 0o444)


def read_only_folder(r):
    os.chmod(r.folder, 0o555)


def folder_removed(r):
    shutil.rmtree(r.folder)


def alarms_refused(reason):
    return lambda r: f"vexo-alarm: cannot save {r.alarms_path}: {reason}"


# (case, what is done once the program runs, alarms file and settings file afterwards (None:
# gone), the line on stderr).
CASES = [
    ("read-only alarms file", read_only_alarms, OLD_ALARMS, OLD_INI,
     alarms_refused("Permission denied")),
    ("read-only settings file", read_only_settings, NEW_ALARMS, OLD_INI,
     lambda r: (f"vexo-alarm: Unable to write to {r.ini_path} "
                f"(cannot save {r.ini_path}: Permission denied)")),
    ("read-only folder", read_only_folder, OLD_ALARMS, OLD_INI,
     alarms_refused("Permission denied")),
    ("folder removed while running", folder_removed, None, None,
     alarms_refused("No such file or directory")),
]


def read_or_none(r, path):
    try:
        return r.read(path)
    except FileNotFoundError:
        return None


class UnwritableFiles(unittest.TestCase):
    def test_close_without_a_box_and_a_line_naming_the_file(self):
        for case, spoil, alarms_after, ini_after, line in CASES:
            with self.subTest(case), Rig("unwritable") as r:
                try:
                    r.desktop.start()
                    r.write_alarms(OLD_ALARMS)
                    r.write_ini(OLD_INI)
                    process = start_program(r, "program")
                    main = wait_main_window(r, process)
                    spoil(r)
                    modes = {p: os.stat(p).st_mode for p in (r.alarms_path, r.ini_path)
                             if os.path.exists(p)}
                    before = {w.id for w in r.screen.named_windows()}
                    xclose(r, main)
                    # A box would stand in the way of the exit: watch for one until the end.
                    extra = set()
                    deadline = time.monotonic() + 20
                    while process.poll() is None and time.monotonic() < deadline:
                        extra |= {w.id for w in r.screen.named_windows() if w.viewable} - before
                        time.sleep(0.05)
                    self.assertEqual(extra, set(), "a window showed after the close request")
                    self.assertEqual(faults.wait_exit(process, 1, r.log("program")), 0,
                                     r.log("program"))
                    self.assertEqual(save_errors(r.log("program")), [line(r)])
                    self.assertEqual(read_or_none(r, r.alarms_path), alarms_after)
                    self.assertEqual(read_or_none(r, r.ini_path), ini_after)
                    for path, mode in modes.items():
                        self.assertEqual(os.stat(path).st_mode, mode, path)
                    self.assertEqual(temporaries(r.folder), [])
                    if alarms_after is None:
                        self.assertFalse(os.path.exists(r.folder), "the folder came back")
                finally:
                    if os.path.isdir(r.folder):
                        os.chmod(r.folder, 0o755)


if __name__ == "__main__":
    faults.main()
