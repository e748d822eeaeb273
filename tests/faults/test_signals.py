#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Termination signals while the program runs with a 50,000-line list. SIGTERM or SIGHUP alone:
the close runs once and completely, both files saved, exit code 0. Signals that keep coming after
the first: the second ends the program at once by its default action, and each file is then
either as it was or completely saved. Either way no window of the program (its icon included) is
left on the display and no temporary file beside the files.

Run: test_signals.py --binary <vexo-alarm> --xclose <xclose>
"""

import signal
import time
import unittest

import faults
from faults import (PREFIX, Rig, alarm_lines, class_windows, file_bytes, ini, purged,
                    save_errors, settings, start_program, temporaries, wait_exit,
                    wait_main_window, wait_until)

LINES = 50_000
OLD_INI = ini(settings(message=b"0", top=b"60", left=b"-030", tone=b"0x3E8",
                       last=PREFIX + b"Before"))
NEW_INI = ini(settings(message=b"0", top=b"60", left=b"-30", tone=b"1000",
                       last=PREFIX + b"Before"))

# (case, first signal, the signals that follow it every 10 ms until the program has ended). An
# impatient user may well send more than one, to end a program that seems stuck; the second
# reaches the program while it saves or while it winds down after the save.
CASES = [
    ("SIGTERM", signal.SIGTERM, []),
    ("SIGHUP", signal.SIGHUP, []),
    ("SIGTERM, then SIGHUP and SIGTERM until the end", signal.SIGTERM,
     [signal.SIGHUP, signal.SIGTERM]),
]


def send_until_ended(process, signals):
    deadline = time.monotonic() + 30
    turn = 0
    while signals and process.poll() is None and time.monotonic() < deadline:
        time.sleep(0.01)
        try:
            process.send_signal(signals[turn % len(signals)])
        except ProcessLookupError:
            return
        turn += 1


def exit_text(code):
    if code < 0:
        return f"was ended by {signal.Signals(-code).name} after the close"
    return f"exited with code {code}"


class TerminationSignals(unittest.TestCase):
    def test_signals_close_once_and_save(self):
        lines = alarm_lines(LINES)
        with Rig("signals") as r:
            r.desktop.start()
            for number, (case, first, more) in enumerate(CASES):
                with self.subTest(case):
                    r.write_alarms(file_bytes(lines))
                    r.write_ini(OLD_INI)
                    log = f"program-{number}"
                    process = start_program(r, log)
                    wait_main_window(r, process)
                    wait_until(r.screen.tray_icon, 10, "the icon")
                    process.send_signal(first)
                    send_until_ended(process, more)
                    code = wait_exit(process, 30, r.log(log))
                    self.assertEqual(save_errors(r.log(log)), [])
                    self.assertEqual(temporaries(r.folder), [])
                    self.assertEqual(class_windows(r), [],
                                     "a window of the program stayed on the display")
                    if more:
                        self.assertIn(r.read(r.alarms_path),
                                      (file_bytes(lines), file_bytes(purged(lines))))
                        self.assertIn(r.read(r.ini_path), (OLD_INI, NEW_INI))
                        self.assertEqual(code, -more[0], f"the program {exit_text(code)}, not by "
                                         f"the second signal\n{r.log(log)}")
                        continue
                    self.assertEqual(r.read(r.alarms_path), file_bytes(purged(lines)))
                    self.assertEqual(r.read(r.ini_path), NEW_INI)
                    # Checked last, so that a failure here says the files were saved all the same.
                    self.assertEqual(code, 0, f"the files were saved, but the program "
                                     f"{exit_text(code)}\n{r.log(log)}")


if __name__ == "__main__":
    faults.main()
