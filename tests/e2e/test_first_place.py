#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Under a window manager (openbox) the window's frame, as the window manager draws it, stands at
FormLeft, FormTop: on the first run, which shows "ERROR while load alarms" before the window, and
on the next start, which shows no box. The close writes the same place back.

Run: test_first_place.py --binary <vexo-alarm> --xclose <xclose>
"""

import unittest

import rig
from rig import Rig, poll, wait_until


def settled_frame(r, expected, timeout=10):
    """The main window's frame once it stands where expected, or where it stands after the
    timeout: a window manager frames a window a moment after its map."""
    main = wait_until(r.screen.main_window, 20, "the main window")
    poll(lambda: (lambda f: f and f.id != main.id and (f.x, f.y) == expected)(
        r.screen.frame(main.id)), timeout)
    r.screen.caught_up()
    return r.screen.frame(main.id), main


class FirstPlace(unittest.TestCase):
    def test_frame_at_the_saved_place_after_a_box_and_without(self):
        with Rig("first-place") as r:
            r.desktop.start(window_manager=True)
            for case in ("the first run, after its box", "the next start"):
                with self.subTest(case):
                    r.start_app()
                    if case.startswith("the first run"):
                        box = r.screen.answer_box()
                        self.assertIsNotNone(box)
                    frame, main = settled_frame(r, (10, 10))
                    self.assertNotEqual(frame.id, main.id, "the window manager framed nothing")
                    self.assertEqual((frame.x, frame.y), (10, 10), f"the frame: {frame}")
                    r.screen.close_main_window()
                    r.assert_exit_ok()
                    self.assertIn(b"FormTop=10\r\nFormLeft=10\r\n", r.read(r.ini_path))


if __name__ == "__main__":
    rig.main()
