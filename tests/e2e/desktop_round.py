# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""One round of the bell's checks on a desktop's own notification area, as a user meets it: the
bell drawn at the panel's size with the art's own colours and hard edges, yellow and then red on
the alarm's second; a right and a middle click on the ringing bell neither acknowledge it nor open
anything; a left click acknowledges; minimised, a single click leaves the window hidden, a left
double click and a right double click each bring it back; a close ends the program with 0.

Each desktop's test gives a Host: where its notification area is, and how a click reaches it."""

import os
import time

from rig import poll, say, time_text, wait_until

# Longer than any double-click interval, so that two clicks count as two.
APART = 0.6
# Where the pointer goes to leave the panel alone: the middle of the screen.
AWAY = (512, 300)
# Where zoomed pictures of the bells go, when set (for a person to look at, never compared).
SHOTS = os.environ.get("VEXO_E2E_SHOTS")


class Host:
    """A desktop's notification area. `area`: the screen area (x, y, width, height) that holds
    the bell and nothing else of the program's; `menu_area`: where a menu from the bell would
    open (above a bottom panel, below a top one)."""

    def __init__(self, name, area, menu_area):
        self.name, self.area, self.menu_area = name, area, menu_area

    def click(self, r, at, button=1, count=1):
        """Real clicks at a point of the screen; X11 by default."""
        args = ["mousemove", str(at[0]), str(at[1]), "click"]
        if count > 1:
            args += ["--repeat", str(count), "--delay", "80"]
        r.screen.xdotool(*args, str(button))

    def rest(self, r, at):
        """The pointer moved onto the bell, where it stays for the clicks."""
        r.screen.xdotool("mousemove", str(at[0]), str(at[1]))


def settled_colour(r, host):
    """The bell's colour as the program shows it: a StatusNotifierItem's picture as the host reads
    it (Plasma draws an item it was clicked on lighter for a while), or on XEmbed the icon on the
    screen with the pointer away, once drawn alike twice."""
    if r.sni.items():
        return r.sni.icon_colour()
    host.rest(r, AWAY)
    last = None
    for _ in range(20):
        bell = r.screen.bell(host.area)
        colour = bell.colour if bell else "no bell"
        if colour == last:
            return colour
        last = colour
        time.sleep(0.3)
    return last


def bell_round(test, r, host, message, start=None):
    """Runs the round on a rig whose desktop serves, with the program started by `start`
    (r.start_app by default); returns the size the bell's 16 px art is drawn at, as text."""
    # The window away from the notification area, so that its ticking clock is never in an area
    # compared.
    r.write_ini(b"[Settings]\r\nFormTop=120\r\nFormLeft=10\r\n")
    found = {}

    def ready():
        found["main"] = wait_until(r.screen.main_window, 40, "the main window")
        found["bell"] = wait_until(lambda: r.screen.bell(host.area), 30,
                                   "the bell in the notification area")
    alarm = r.start_with_alarm(lambda at: time_text(at) + message + b"\r\n", ready, 15, start)
    main, bell = found["main"], found["bell"]
    say(f"{host.name}: the quiet bell as drawn: {bell}")
    test.assertEqual(bell.colour, "yellow", "quiet before the alarm")
    test.assertEqual(bell.foreign, {}, f"a blurred bell: {bell}")
    if SHOTS:
        r.screen.save_zoomed(bell, os.path.join(SHOTS, f"{host.name}-quiet.png"))

    test.assertTrue(poll(lambda: (r.screen.bell(host.area) or bell).colour == "red",
                         alarm - time.time() + 4), "the alarm did not ring")
    ringing = r.screen.bell(host.area)
    test.assertEqual(ringing.foreign, {}, f"a blurred ringing bell: {ringing}")
    if SHOTS:
        r.screen.save_zoomed(ringing, os.path.join(SHOTS, f"{host.name}-ringing.png"))

    # The right and the middle button: no click, and no menu, empty or not.
    host.rest(r, ringing.centre)
    time.sleep(APART)
    before = r.screen.colours(host.menu_area)
    for button in (3, 2):
        host.click(r, ringing.centre, button)
        time.sleep(APART)
        changed = sum(1 for p, c in r.screen.colours(host.menu_area).items()
                      if before.get(p) != c)
        test.assertEqual(changed, 0, f"button {button} opened something by the bell "
                                     f"({changed} pixels changed)")
    test.assertEqual(settled_colour(r, host), "red", "the right or middle button acknowledged")

    host.click(r, ringing.centre)
    test.assertTrue(poll(lambda: settled_colour(r, host) == "yellow", 5),
                    "a left click did not acknowledge")
    test.assertEqual(r.screen.main_window().id, main.id, "a click changed the window")
    time.sleep(APART)

    for button in (1, 3):
        r.screen.xdotool("windowminimize", "--sync", str(main.id))
        wait_until(lambda: not r.screen.main_window(), 10, "the window to hide")
        time.sleep(APART)
        # Found again: other icons may come into the notification area beside it.
        at = r.screen.bell(host.area).centre
        host.click(r, at, button)
        time.sleep(APART)
        test.assertIsNone(r.screen.main_window(), f"a single click of button {button} restored")
        host.click(r, at, button, count=2)
        back = wait_until(r.screen.main_window, 10, f"the window after a double click of {button}")
        test.assertEqual(back.id, main.id)
        time.sleep(APART)

    r.screen.close_main_window()
    r.assert_exit_ok()
    # The art's bright pixels span its rows 0 to 13.
    return f"{16 * bell.box[3] // 14} px"
