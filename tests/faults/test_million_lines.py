#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""An alarms file of 1,000,000 lines: the window shows, the list scrolls by keyboard from the first
row to the last, the clock goes on ticking afterwards, and the close writes the file back byte for
byte (its lines end in CR LF and none has an empty message, so the save must reproduce it).

The time to the window is printed; the bound asserted here only tells a hang from a slow start
(the start-up goal itself is measured by the benchmarks).

Run: test_million_lines.py --binary <vexo-alarm> --xclose <xclose>
"""

import time
import unittest

import faults
from faults import (Rig, grab, save_errors, say, start_program, temporaries, wait_exit,
                    wait_main_window, wait_until, xclose)

LINES = 1_000_000
WINDOW_BOUND = 15.0  # seconds, with the sanitizers
CLOSE_BOUND = 60.0

# Client-area rectangles (x, y, width, height) of the list and of the clock field.
GRID = (0, 16, 193, 187)
CLOCK = (208, 24, 161, 21)


def area(r, window, rect):
    x, y, width, height = rect
    return grab(r, window.x + x, window.y + y, width, height)


def changes(r, window, rect, before, timeout, what):
    """Waits until the rectangle shows something other than before; returns what it shows."""
    return wait_until(lambda: (lambda now: now if now != before else None)(
        area(r, window, rect)), timeout, what, interval=0.1)


class MillionLines(unittest.TestCase):
    def test_a_million_alarms(self):
        data = b"".join(b"25:%02d:%02d=alarm message number %d\r\n"
                        % (i // 60 % 60, i % 60, i) for i in range(LINES))
        with Rig("million") as r:
            r.desktop.start()
            r.write_alarms(data)
            started = time.monotonic()
            process = start_program(r, "program")
            window = wait_main_window(r, process, timeout=WINDOW_BOUND * 4)
            shown = time.monotonic() - started
            say(f"1,000,000 lines: start to window {shown:.2f} s (sanitizer build)")
            self.assertLess(shown, WINDOW_BOUND)

            # The list has the keyboard focus at start; give the window the input focus.
            r.screen.xdotool("windowfocus", "--sync", str(window.id))
            top = area(r, window, GRID)
            r.screen.xdotool("key", "--delay", "50", *["Page_Down"] * 5)
            paged = changes(r, window, GRID, top, 10, "the list to page down")
            r.screen.xdotool("key", "End")
            changes(r, window, GRID, paged, 10, "the list to go to its end")

            # Still responsive: the clock field shows two more seconds.
            clock = area(r, window, CLOCK)
            for _ in range(2):
                clock = changes(r, window, CLOCK, clock, 3, "the clock to tick")

            started = time.monotonic()
            xclose(r, window)
            self.assertEqual(wait_exit(process, CLOSE_BOUND, r.log("program")), 0,
                             r.log("program"))
            say(f"close of 1,000,000 lines: {time.monotonic() - started:.2f} s")
            self.assertEqual(save_errors(r.log("program")), [])
            saved = r.read(r.alarms_path)
            self.assertTrue(saved == data, f"the file came back changed: {len(saved)} bytes "
                            f"of {len(data)}, first difference at byte "
                            f"{faults.first_difference(saved, data)}")
            self.assertEqual(temporaries(r.folder), [])


if __name__ == "__main__":
    faults.main()
