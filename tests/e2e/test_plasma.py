#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""KDE Plasma 5.27 on X11 (KWin and Plasma's shell on Xvfb): the bell in the bottom panel's
notification area, yellow and then red on the alarm's second. Real xdotool clicks: one `Activate`
per click, so a click acknowledges and a double click restores a minimised window at its place.
Resting the pointer on the bell shows no tooltip (Plasma would show the item's title), and a close
saves both files.

Run: test_plasma.py --binary <vexo-alarm> --xclose <xclose>
"""

import time
import unittest

import rig
from rig import Rig, desktops, poll, say, time_text, wait_until

# Longer than any double-click interval, so that two clicks count as two.
APART = 0.6


class KdePlasma(unittest.TestCase):
    def test_bell_clicks_and_close_on_plasma(self):
        with Rig("plasma", desktop=desktops.Plasma) as r:
            say(f"Plasma's notification area served after {r.desktop.start():.1f} s")
            alarm = int(time.time()) + 40
            r.write_alarms(time_text(alarm) + b"=On Plasma\r\n")
            r.write_ini(b"[Settings]\r\nFormTop=100\r\nFormLeft=200\r\n")
            r.start_app()
            main = wait_until(r.screen.main_window, 40, "the main window")
            wait_until(r.sni.item, 20, "the bell as a StatusNotifierItem")
            bell = wait_until(r.desktop.bell_at, 30, "the bell in the panel")
            self.assertEqual(r.sni.icon_colour(), "yellow", "quiet before the alarm")
            drawn = r.screen.bell((512, 708, 512, 60))
            say(f"Plasma on X11: the bell as drawn: {drawn}")
            self.assertEqual(drawn.foreign, {}, f"a blurred bell: {drawn}")

            # Nothing to show as a tooltip, and none shows: the area above the bell is the same
            # with the pointer resting on the bell as away from it.
            title, tooltip = r.sni.texts()
            self.assertEqual(title.strip(), "(<''>,)")
            self.assertEqual(tooltip.strip(), "(<('', @a(iiay) [], '', '')>,)")
            area = (max(bell[0] - 200, 0), bell[1] - 160, 400, 140)
            r.screen.xdotool("mousemove", "500", "300")
            time.sleep(1.0)
            away = r.screen.colours(area)
            r.screen.xdotool("mousemove", str(bell[0]), str(bell[1]))
            time.sleep(0.2)
            r.screen.xdotool("mousemove", str(bell[0] + 1), str(bell[1]))
            time.sleep(2.0)
            self.assertEqual(r.screen.colours(area), away, "something showed over the bell")

            self.assertTrue(poll(lambda: r.sni.icon_colour() == "red", alarm - time.time() + 3),
                            f"the alarm did not ring: {r.sni.icon_colour()}")
            r.screen.xdotool("click", "1")
            self.assertTrue(poll(lambda: r.sni.icon_colour() == "yellow", 5),
                            f"the click did not acknowledge: {r.sni.icon_colour()}")
            self.assertTrue(r.screen.main_window(), "a click changed the window")
            time.sleep(APART)

            # Where KWin framed it: read now, long after the map, since KWin maps a window first
            # (at 0, 0 on a busy machine) and frames it at its place a moment later.
            placed = r.screen.main_window()
            self.assertEqual(placed.id, main.id)
            r.screen.xdotool("windowminimize", "--sync", str(main.id))
            wait_until(lambda: not r.screen.main_window(), 10, "the window to hide")
            r.screen.xdotool("mousemove", str(bell[0]), str(bell[1]), "click", "1")
            time.sleep(APART)
            self.assertIsNone(r.screen.main_window(), "a single click showed the window")
            r.screen.xdotool("click", "--repeat", "2", "--delay", "80", "1")
            wait_until(r.screen.main_window, 10, "the window after a double click")
            # KWin maps the window first and frames it at its place a moment later.
            poll(lambda: (r.screen.main_window().x, r.screen.main_window().y)
                 == (placed.x, placed.y), 5)
            back = r.screen.main_window()
            self.assertEqual((back.id, back.x, back.y), (placed.id, placed.x, placed.y))

            r.screen.close_main_window()
            r.assert_exit_ok()
            self.assertEqual(r.read(r.alarms_path), time_text(alarm) + b"=On Plasma\r\n")
            ini = r.read(r.ini_path)
            self.assertIn(b"FormTop=100\r\nFormLeft=200\r\n", ini)
            self.assertIn(b"LastMessage=", ini)


if __name__ == "__main__":
    rig.main()
