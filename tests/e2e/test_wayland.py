#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A Wayland session: sway's headless back-end with XWayland and waybar's notification area (a
StatusNotifierItem host), run by an unprivileged user of the test's own, since sway refuses root.

Started as a user's session starts it (WAYLAND_DISPLAY and DISPLAY set, no Qt platform chosen),
the program runs on XWayland; its bell is in waybar, red while an alarm rings, and the host's
activation (what waybar sends on a click) acknowledges it. On native Wayland, where a client is
told neither its position nor its minimised state, the window still shows, and the activation
token a host hands the bell (as Plasma does) is what the window presents to be raised. In both,
a start and a close keep the position the settings file had: sway, not the program, places the
window.

Run: test_wayland.py --binary <vexo-alarm> --xclose <xclose>
"""

import time
import unittest

import rig
from rig import Rig, desktops, poll, time_text, wait_until

POSITION = b"FormTop=123\r\nFormLeft=234\r\n"


def sway_desktop(r):
    r.desktop.start()
    r.write_ini(b"[Settings]\r\n" + POSITION + b"BeepTone=800\r\n")


class WaylandSession(unittest.TestCase):
    def close_and_check_position(self, r):
        result = r.desktop.swaymsg('[title="^Vexo alarm$"] kill')
        self.assertEqual(result.returncode, 0, result.stderr)
        r.assert_exit_ok()
        ini = r.read(r.ini_path)
        self.assertIn(b"[Settings]\r\n" + POSITION, ini, "the position was not kept")
        self.assertIn(b"\r\nBeepTone=800\r\n", ini)

    def test_xwayland_bell_rings_and_the_host_acknowledges(self):
        with Rig("wayland", desktop=desktops.Sway) as r:
            sway_desktop(r)
            up = {}

            def ready():
                up["window"] = wait_until(r.desktop.main_window, 30, "the main window on sway")
                wait_until(r.sni.item, 30, "the bell in waybar")
            alarm = r.start_with_alarm(
                lambda at: time_text(at) + b"=On sway\r\n", ready, 12,
                start=lambda: r.start_app(platform=None, XDG_SESSION_TYPE="wayland"))
            self.assertEqual(up["window"]["shell"], "xwayland", "not on XWayland")
            self.assertEqual(r.sni.icon_colour(), "yellow", "quiet before the alarm")
            self.assertTrue(poll(lambda: r.sni.icon_colour() == "red", alarm - time.time() + 3),
                            f"the alarm did not ring: {r.sni.icon_colour()}")
            r.sni.activate()
            self.assertTrue(poll(lambda: r.sni.icon_colour() == "yellow", 3),
                            f"the activation did not acknowledge: {r.sni.icon_colour()}")
            self.close_and_check_position(r)

    def test_native_wayland_keeps_the_position_and_raises_with_the_hosts_token(self):
        with Rig("wayland-native", desktop=desktops.Sway) as r:
            sway_desktop(r)
            r.write_alarms(b"")
            # The program's Wayland requests go to its log, to see what it asks of sway.
            r.start_app(platform="wayland", DISPLAY=None, WAYLAND_DEBUG="1")
            window = wait_until(r.desktop.main_window, 30, "the main window on sway")
            self.assertEqual(window["shell"], "xdg_shell", "not on native Wayland")
            wait_until(r.sni.item, 10, "the bell in waybar")
            # What Plasma sends for a double click on Wayland: the token the compositor granted
            # for the click, then the activations. The window asks to be raised with it.
            token = "vexo-test-token-7"
            r.sni.provide_token(token)
            r.sni.activate()
            r.sni.activate()
            wait_until(lambda: f'.activate("{token}", wl_surface@' in r.log("vexo-alarm"), 10,
                       "the window's activation with the host's token")
            self.close_and_check_position(r)


if __name__ == "__main__":
    rig.main()
