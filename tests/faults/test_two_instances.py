#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Two copies of the program in one folder. Nothing stops the second, and they do not know of each
other: each loads the files when it starts and writes both when it closes, so the one closed last
decides both files, and each close leaves complete files. The two copies load different alarm
lists (the file is rewritten between their starts) and stand at different places (their windows
are moved), so the files show whose close wrote them; both orders of closing are tried.

Run: test_two_instances.py --binary <vexo-alarm> --xclose <xclose>
"""

import unittest

import faults
from faults import (PREFIX, Rig, alarm_lines, file_bytes, ini, main_window_of, purged,
                    save_errors, settings, start_program, temporaries, wait_exit,
                    wait_main_window, wait_until, xclose)

START_INI = ini(settings(tone=b"1200", last=PREFIX + b"Shared"))


class Instance:
    def __init__(self, name, lines, place):
        self.name, self.lines, self.place = name, lines, place
        self.process = None

    def expected_ini(self):
        left, top = self.place
        return ini(settings(top=b"%d" % top, left=b"%d" % left, tone=b"1200",
                            last=PREFIX + b"Shared"))


class TwoInstances(unittest.TestCase):
    def test_the_instance_closed_last_writes_both_files(self):
        for order in ("AB", "BA"):
            with self.subTest(closing=" then ".join(order)), Rig("two") as r:
                r.desktop.start()
                instances = {
                    "A": Instance("A", alarm_lines(3000, b"first copy"), (100, 120)),
                    "B": Instance("B", alarm_lines(2000, b"second copy"), (300, 330)),
                }
                r.write_ini(START_INI)
                for one in instances.values():
                    r.write_alarms(file_bytes(one.lines))
                    one.process = start_program(r, one.name)
                    wait_main_window(r, one.process)
                for one in instances.values():
                    window = main_window_of(r, one.process.pid)
                    r.screen.xdotool("windowmove", str(window.id), *map(str, one.place))
                    wait_until(lambda: (lambda w: w and (w.x, w.y) == one.place)(
                        main_window_of(r, one.process.pid)), 10, f"{one.name} moved")

                for position, name in enumerate(order):
                    one = instances[name]
                    xclose(r, main_window_of(r, one.process.pid))
                    self.assertEqual(wait_exit(one.process, 20, r.log(name)), 0, r.log(name))
                    self.assertEqual(save_errors(r.log(name)), [])
                    self.assertEqual(r.read(r.alarms_path), file_bytes(purged(one.lines)),
                                     f"alarms file after {name} closed")
                    self.assertEqual(r.read(r.ini_path), one.expected_ini(),
                                     f"settings file after {name} closed")
                    self.assertEqual(temporaries(r.folder), [])
                    if position == 0:
                        other = instances[order[1]]
                        self.assertIsNone(other.process.poll(), f"{other.name} ended too")
                        self.assertIsNotNone(main_window_of(r, other.process.pid))


if __name__ == "__main__":
    faults.main()
