#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""On a scaled screen (Xft.dpi 144, which Qt scales by 1.5) the settings file holds the window's
position in the screen's own pixels: the window comes up where FormLeft and FormTop say, to the
pixel, with odd values as with even ones (a third of a pixel in Qt's own coordinates), under a
window manager by its frame; a window moved on the screen is saved where it stands, and the
saved values are the place it stood at. Opening the panes, which grows the window, leaves it
where it stands.

Run: test_scaled_screen.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import unittest

import rig
from rig import Rig, poll, wait_until

# (FormLeft, FormTop): even, odd, and a third of a Qt pixel either way.
PLACES = ((200, 100), (301, 301), (7, 11), (100, 203))


def scaled_display(r):
    r.desktop.start_display()
    resources = os.path.join(r.root, "resources")
    with open(resources, "w") as file:
        file.write("Xft.dpi: 144\n")
    merged = r.run(["xrdb", "-merge", resources])
    if merged.returncode != 0:
        raise AssertionError(merged.stderr)


class ScaledScreen(unittest.TestCase):
    def test_position_in_screen_pixels(self):
        with Rig("scaled-screen") as r:
            scaled_display(r)
            r.desktop.start_tray()
            r.write_alarms(b"")
            r.write_ini(b"[Settings]\r\nFormTop=203\r\nFormLeft=301\r\n")
            r.start_app()
            main = wait_until(r.screen.main_window, 20, "the main window")
            # No window manager: the window's own corner is the position asked for.
            self.assertEqual((main.x, main.y), (301, 203))
            # Drawn at 1.5 times the 385 x 234 of an unscaled screen.
            self.assertGreater(main.width, 540, f"the screen was not scaled: {main}")

            # The pane toggle (25 x 26 at 72, 208) opens the panes below: the window grows and
            # stays where it stands, though Qt sends a rounded position with the new size.
            r.screen.xdotool("mousemove", str(main.x + 126), str(main.y + 331), "click", "1")
            grown = wait_until(lambda: (lambda w: w if w.height > main.height else None)(
                r.screen.main_window()), 10, "the panes to open")
            r.screen.caught_up()
            grown = r.screen.main_window()
            self.assertEqual((grown.x, grown.y), (301, 203), f"the window moved: {grown}")

            r.screen.xdotool("windowmove", "--sync", str(main.id), "451", "151")
            wait_until(lambda: (r.screen.main_window().x, r.screen.main_window().y)
                       == (451, 151), 10, "the window to move")
            r.screen.close_main_window()
            r.assert_exit_ok()
            self.assertIn(b"FormTop=151\r\nFormLeft=451\r\n", r.read(r.ini_path))

    def test_frame_at_the_exact_pixel_under_a_window_manager(self):
        with Rig("scaled-frame") as r:
            scaled_display(r)
            r.desktop.start_window_manager()
            r.desktop.start_tray()
            r.write_alarms(b"")
            for left, top in PLACES:
                with self.subTest(left=left, top=top):
                    r.write_ini(b"[Settings]\r\nFormTop=%d\r\nFormLeft=%d\r\n" % (top, left))
                    r.start_app()
                    main = wait_until(r.screen.main_window, 20, "the main window")
                    # The window manager frames the window a moment after its map.
                    poll(lambda: (lambda f: f and f.id != main.id and (f.x, f.y) == (left, top))(
                        r.screen.frame(main.id)), 10)
                    r.screen.caught_up()
                    frame = r.screen.frame(main.id)
                    self.assertNotEqual(frame.id, main.id, "the window manager framed nothing")
                    self.assertEqual((frame.x, frame.y), (left, top), f"the frame: {frame}")
                    r.screen.close_main_window()
                    r.assert_exit_ok()
                    self.assertIn(b"FormTop=%d\r\nFormLeft=%d\r\n" % (top, left),
                                  r.read(r.ini_path))


if __name__ == "__main__":
    rig.main()
