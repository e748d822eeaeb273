#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The notification area of Xfce's panel (xfce4-panel 4.18) on a private session bus: the program
shows its bell there as a StatusNotifierItem, red while an alarm rings; a real click on it
acknowledges the alarm, and a real double click brings a minimised window back, which the host
reports as two single activations. The middle and right buttons' activations are no clicks. When
the panel restarts, the bell comes back in its new watcher. With D-Bus off the same panel takes
the bell as an XEmbed icon, and the bell works as on any XEmbed tray.

Run: test_sni.py --binary <vexo-alarm> --xclose <xclose>
"""

import time
import unittest

import rig
from rig import XFCE_ICON_AT, Rig, poll, time_text, wait_until

# Longer than any double-click interval, so that two clicks count as two.
APART = 0.6


def xfce_desktop(r):
    r.start_display()
    r.start_session_bus()
    r.start_window_manager()
    r.start_xfce_panel()


class StatusNotifierItem(unittest.TestCase):
    def test_bell_click_and_double_click_on_the_panel(self):
        with Rig("sni") as r:
            xfce_desktop(r)
            up = {}

            def ready():
                up["main"] = wait_until(r.main_window, 30, "the main window")
                up["item"] = wait_until(r.sni_item, 30, "the bell as a StatusNotifierItem")
            alarm = r.start_with_alarm(lambda at: time_text(at) + b"=On the panel\r\n", ready, 12)
            main, item = up["main"], up["item"]
            self.assertIsNone(r.tray_icon(), "an XEmbed icon beside the item")
            self.assertEqual(r.sni_icon_colour(), "yellow", "quiet before the alarm")
            self.assertTrue(poll(lambda: r.sni_icon_colour() == "red", alarm - time.time() + 3),
                            f"the alarm did not ring: {r.sni_icon_colour()}")
            # Only `Activate` is a click: the middle button's and the right one's never are.
            for method in ("SecondaryActivate", "ContextMenu"):
                r.sni_activate(method)
                time.sleep(APART)
                self.assertEqual(r.sni_icon_colour(), "red", f"{method} acknowledged the alarm")

            r.xdotool("mousemove", *map(str, XFCE_ICON_AT), "click", "1")
            self.assertTrue(poll(lambda: r.sni_icon_colour() == "yellow", 3),
                            f"the click did not acknowledge: {r.sni_icon_colour()}")
            self.assertEqual(r.main_window().id, main.id)

            r.xdotool("windowminimize", "--sync", str(main.id))
            wait_until(lambda: not r.main_window(), 10, "the window to hide")
            time.sleep(APART)
            r.xdotool("click", "1")
            time.sleep(APART)
            self.assertIsNone(r.main_window(), "a single click showed the window")
            r.xdotool("click", "--repeat", "2", "--delay", "80", "1")
            back = wait_until(r.main_window, 10, "the window after a double click")
            self.assertEqual(back.id, main.id)
            self.assertEqual(r.sni_item(), item, "the item changed")

            # The panel restarted (killed, started again): its new watcher lists the bell again.
            r.end(r.process("xfce4-panel"))
            wait_until(lambda: r.sni_items() == [], 20, "the watcher to go with the panel")
            r.start_xfce_panel()
            self.assertEqual(wait_until(r.sni_item, 20, "the bell in the new watcher"), item)
            self.assertEqual(r.sni_icon_colour(), "yellow")

            r.close_main_window()
            r.assert_exit_ok()
            self.assertEqual(r.sni_items(), [], "the item outlived the program")

    def test_xembed_side_with_dbus_off(self):
        with Rig("sni-xembed") as r:
            xfce_desktop(r)
            alarm = r.start_with_alarm(
                lambda at: time_text(at) + b"=In the XEmbed tray\r\n",
                lambda: (wait_until(r.main_window, 30, "the main window"),
                         wait_until(r.tray_icon, 30, "the bell as an XEmbed icon")),
                8, start=lambda: r.start_app(DBUS_SESSION_BUS_ADDRESS="disabled:"))
            self.assertEqual(r.sni_items(), [], "an item on the bus although D-Bus was off")
            self.assertEqual(r.icon_colour(), "yellow")
            self.assertTrue(poll(lambda: r.icon_colour() == "red", alarm - time.time() + 3),
                            f"the alarm did not ring: {r.icon_colour()}")
            r.click_icon()
            self.assertTrue(poll(lambda: r.icon_colour() == "yellow", 3),
                            f"the click did not acknowledge: {r.icon_colour()}")
            r.close_main_window()
            r.assert_exit_ok()


if __name__ == "__main__":
    rig.main()
