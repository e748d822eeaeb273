#!/usr/bin/env python3
"""On a scaled screen (Xft.dpi 144, which Qt scales by 1.5) the settings file holds the window's
position in the screen's own pixels: the window comes up where FormLeft and FormTop say, and a
window moved on the screen is saved where it stands.

Run: test_scaled_screen.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import unittest

import rig
from rig import Rig, wait_until


class ScaledScreen(unittest.TestCase):
    def test_position_in_screen_pixels(self):
        with Rig("scaled-screen") as r:
            r.start_display()
            resources = os.path.join(r.root, "resources")
            with open(resources, "w") as file:
                file.write("Xft.dpi: 144\n")
            merged = r.run(["xrdb", "-merge", resources])
            self.assertEqual(merged.returncode, 0, merged.stderr)
            r.start_tray()
            r.write_alarms(b"")
            r.write_ini(b"[Settings]\r\nFormTop=201\r\nFormLeft=300\r\n")
            r.start_app()
            main = wait_until(r.main_window, 20, "the main window")
            # No window manager: the window's own corner is the position asked for.
            self.assertEqual((main.x, main.y), (300, 201))
            # Drawn at 1.5 times the 385 x 234 of an unscaled screen.
            self.assertGreater(main.width, 540, f"the screen was not scaled: {main}")

            r.xdotool("windowmove", "--sync", str(main.id), "450", "150")
            wait_until(lambda: (r.main_window().x, r.main_window().y) == (450, 150), 10,
                       "the window to move")
            r.close_main_window()
            r.assert_exit_ok()
            self.assertIn(b"FormTop=150\r\nFormLeft=450\r\n", r.read(r.ini_path))


if __name__ == "__main__":
    rig.main()
