#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""GNOME Shell 43 with its AppIndicator extension, headless on Wayland, the program on XWayland:
the bell in the top bar, yellow and then red on the alarm's second; the extension's real clicks
through a virtual pointer. The extension sends one `Activate` for a double click and nothing for a
single click (but the first on a new item), so a double click acknowledges and restores a
minimised window at its place. No tooltip text is offered, and a close saves both files.

Run: test_gnome.py --binary <vexo-alarm> --xclose <xclose>
"""

import time
import unittest

import rig
from rig import Rig, desktops, poll, say, time_text, wait_until

# Longer than the shell's double-click time (400 ms), so that clicks count one by one.
APART = 0.6


class GnomeShell(unittest.TestCase):
    def test_bell_clicks_and_close_on_gnome(self):
        with Rig("gnome", desktop=desktops.Gnome) as r:
            say(f"GNOME Shell served Eval after {r.desktop.start():.1f} s")
            alarm = int(time.time()) + 30
            r.write_alarms(time_text(alarm) + b"=On GNOME\r\n")
            r.write_ini(b"[Settings]\r\nFormTop=120\r\nFormLeft=240\r\n")
            r.desktop.start_app()
            wait_until(r.desktop.main_window, 40, "the main window")
            wait_until(r.desktop.bell_shown, 20, "the bell in the top bar")
            self.assertEqual((r.desktop.main_window()["frameX"], r.desktop.main_window()["frameY"]),
                             (240, 120), "the saved position")

            # The host's very first click on a new item activates once: used up here, so what
            # follows is the host's usual behaviour.
            r.desktop.click_bell()
            time.sleep(APART)

            # Nothing shows as a tooltip: no title, no tooltip text.
            title, tooltip = r.sni.texts()
            self.assertEqual(title.strip(), "(<''>,)")
            self.assertEqual(tooltip.strip(), "(<('', @a(iiay) [], '', '')>,)")

            self.assertEqual(r.sni.icon_colour(), "yellow", "quiet before the alarm")
            self.assertTrue(poll(lambda: r.sni.icon_colour() == "red", alarm - time.time() + 3),
                            f"the alarm did not ring: {r.sni.icon_colour()}")
            # A single click: the host sends nothing, the bell rings on.
            r.desktop.click_bell()
            time.sleep(APART)
            self.assertEqual(r.sni.icon_colour(), "red", "a single click reached the program")
            # A double click acknowledges.
            r.desktop.click_bell(2)
            self.assertTrue(poll(lambda: r.sni.icon_colour() == "yellow", 5),
                            f"the double click did not acknowledge: {r.sni.icon_colour()}")
            time.sleep(APART)

            # A double click restores a minimised window where it was.
            before = r.desktop.main_window()
            r.desktop.minimise_main_window()
            # Minimised, the window hides to the bell: the shell no longer has it.
            wait_until(lambda: r.desktop.main_window() is None, 10, "the window to hide")
            r.desktop.click_bell()
            time.sleep(APART)
            self.assertIsNone(r.desktop.main_window(), "a single click restored")
            r.desktop.click_bell(2)
            back = wait_until(
                lambda: (lambda w: w if w and not w["minimized"] and w["shown"] else None)(
                    r.desktop.main_window()), 10, "the window after a double click")
            self.assertEqual((back["frameX"], back["frameY"]),
                             (before["frameX"], before["frameY"]))

            r.desktop.close_main_window()
            r.assert_exit_ok()
            self.assertEqual(r.read(r.alarms_path), time_text(alarm) + b"=On GNOME\r\n")
            ini = r.read(r.ini_path)
            self.assertIn(b"FormTop=120\r\nFormLeft=240\r\n", ini)
            self.assertIn(b"LastMessage=", ini)


if __name__ == "__main__":
    rig.main()
