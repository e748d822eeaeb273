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
from rig import XFCE_ICON_AT, Rig, desktops, poll, time_text, wait_until

# Longer than any double-click interval, so that two clicks count as two.
APART = 0.6


class StatusNotifierItem(unittest.TestCase):
    def test_bell_click_and_double_click_on_the_panel(self):
        with Rig("sni", desktop=desktops.Xfce) as r:
            r.desktop.start()
            up = {}

            def ready():
                up["main"] = wait_until(r.screen.main_window, 30, "the main window")
                up["item"] = wait_until(r.sni.item, 30, "the bell as a StatusNotifierItem")
            alarm = r.start_with_alarm(lambda at: time_text(at) + b"=On the panel\r\n", ready, 12)
            main, item = up["main"], up["item"]
            self.assertIsNone(r.screen.tray_icon(), "an XEmbed icon beside the item")
            self.assertEqual(r.sni.icon_colour(), "yellow", "quiet before the alarm")
            self.assertTrue(poll(lambda: r.sni.icon_colour() == "red", alarm - time.time() + 3),
                            f"the alarm did not ring: {r.sni.icon_colour()}")
            # Only `Activate` is a click: the middle button's and the right one's never are.
            for method in ("SecondaryActivate", "ContextMenu"):
                r.sni.activate(method)
                time.sleep(APART)
                self.assertEqual(r.sni.icon_colour(), "red", f"{method} acknowledged the alarm")

            r.screen.xdotool("mousemove", *map(str, XFCE_ICON_AT), "click", "1")
            self.assertTrue(poll(lambda: r.sni.icon_colour() == "yellow", 3),
                            f"the click did not acknowledge: {r.sni.icon_colour()}")
            self.assertEqual(r.screen.main_window().id, main.id)

            r.screen.xdotool("windowminimize", "--sync", str(main.id))
            wait_until(lambda: not r.screen.main_window(), 10, "the window to hide")
            time.sleep(APART)
            r.screen.xdotool("click", "1")
            time.sleep(APART)
            self.assertIsNone(r.screen.main_window(), "a single click showed the window")
            r.screen.xdotool("click", "--repeat", "2", "--delay", "80", "1")
            back = wait_until(r.screen.main_window, 10, "the window after a double click")
            self.assertEqual(back.id, main.id)
            self.assertEqual(r.sni.item(), item, "the item changed")

            # The panel restarted (killed, started again): its new watcher lists the bell again.
            r.end(r.process("xfce4-panel"))
            wait_until(lambda: r.sni.items() == [], 20, "the watcher to go with the panel")
            r.desktop.start_panel()
            self.assertEqual(wait_until(r.sni.item, 20, "the bell in the new watcher"), item)
            self.assertEqual(r.sni.icon_colour(), "yellow")

            r.screen.close_main_window()
            r.assert_exit_ok()
            self.assertEqual(r.sni.items(), [], "the item outlived the program")

    def test_xembed_side_with_dbus_off(self):
        with Rig("sni-xembed", desktop=desktops.Xfce) as r:
            r.desktop.start()
            alarm = r.start_with_alarm(
                lambda at: time_text(at) + b"=In the XEmbed tray\r\n",
                lambda: (wait_until(r.screen.main_window, 30, "the main window"),
                         wait_until(r.screen.tray_icon, 30, "the bell as an XEmbed icon")),
                8, start=lambda: r.start_app(DBUS_SESSION_BUS_ADDRESS="disabled:"))
            self.assertEqual(r.sni.items(), [], "an item on the bus although D-Bus was off")
            self.assertEqual(r.screen.icon_colour(), "yellow")
            self.assertTrue(poll(lambda: r.screen.icon_colour() == "red", alarm - time.time() + 3),
                            f"the alarm did not ring: {r.screen.icon_colour()}")
            r.screen.click_icon()
            self.assertTrue(poll(lambda: r.screen.icon_colour() == "yellow", 3),
                            f"the click did not acknowledge: {r.screen.icon_colour()}")
            r.screen.close_main_window()
            r.assert_exit_ok()


if __name__ == "__main__":
    rig.main()
