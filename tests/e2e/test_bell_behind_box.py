#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A box on screen leaves the bell working: with "You must write text for message" open, an alarm
rings, a real click on the bell acknowledges it and a real double click brings the minimised
window back, box and all, on an XEmbed tray (trayer) and on a StatusNotifierItem host (Xfce's
panel). The box still holds the window: it waits for its answer, then the window closes as usual.
A box opened while the alarm rings does not hold the tone: a click on the bell silences it at
once, in a recording of a null sink, while the box stays open.

Run: test_bell_behind_box.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import time
import unittest

import rig
from rig import XFCE_ICON_AT, Rig, desktops, poll, say, time_text, wait_until

# Longer than any double-click interval, so that two clicks count as two.
APART = 0.6
# A click ends the tone within this (a sanity bound for a working mechanism, as in the other sound
# tests; the goal is measured by the benchmarks).
SILENCE_BOUND = 0.300
# Where the pane button and "Add alarm" lie in the window's client area.
PANE_BUTTON = (84, 221)
ADD_ALARM = (85, 348)


def open_refusal_box(r, main):
    """Opens the panes and adds the field's initial "Text", which the program refuses in a box."""
    r.screen.xdotool("mousemove", "--window", str(main.id), *map(str, PANE_BUTTON), "click", "1")
    wait_until(lambda: (r.screen.main_window() or main).height > main.height, 10,
               "the panes to open")
    r.screen.xdotool("mousemove", "--window", str(main.id), *map(str, ADD_ALARM), "click", "1")
    return wait_until(lambda: (r.screen.visible_boxes() or [None])[0], 10, "the refusal box")


class BellBehindABox(unittest.TestCase):
    def check(self, r, colour, click, double_click, lead):
        """The common course on a desktop that is up: colour() reads the bell, click() and
        double_click() are real clicks on it."""
        alarm = int(time.time()) + lead
        r.write_alarms(time_text(alarm) + b"=Behind a box\r\n")
        r.start_app()
        main = wait_until(r.screen.main_window, 30, "the main window")
        wait_until(lambda: colour() == "yellow", 10, "the quiet bell")
        box = open_refusal_box(r, main)
        self.assertTrue(alarm - time.time() > 1, "the box came too late for the test")
        self.assertTrue(poll(lambda: colour() == "red", alarm - time.time() + 3),
                        f"the alarm did not ring: {colour()}")

        click()
        self.assertTrue(poll(lambda: colour() == "yellow", 3),
                        f"a click with the box open did not acknowledge: {colour()}")
        self.assertEqual([b.id for b in r.screen.visible_boxes()], [box.id], "the box went away")

        r.screen.xdotool("windowminimize", "--sync", str(main.id))
        wait_until(lambda: not r.screen.main_window(), 10, "the window to hide")
        time.sleep(APART)
        double_click()
        back = wait_until(r.screen.main_window, 10,
                          "the window after a double click with the box open")
        self.assertEqual(back.id, main.id)
        wait_until(lambda: r.screen.visible_boxes(), 10, "the box to come back with the window")

        # The box still holds the window: a click on the pane button does nothing.
        expanded = r.screen.main_window()
        r.screen.xdotool("mousemove", "--window", str(main.id), *map(str, PANE_BUTTON),
                         "click", "1")
        time.sleep(APART)
        self.assertEqual(r.screen.main_window().height, expanded.height,
                         "the box let a click through")
        r.screen.answer_box()
        wait_until(lambda: not r.screen.visible_boxes(), 10, "the box to close")
        r.screen.close_main_window()
        r.assert_exit_ok()
        self.assertEqual(r.read(r.alarms_path), time_text(alarm) + b"=Behind a box\r\n")

    def test_xembed_tray(self):
        with Rig("bell-box-xembed") as r:
            r.desktop.start(window_manager=True)
            self.check(r, r.screen.icon_colour, r.screen.click_icon,
                       lambda: r.screen.click_icon(repeat=2), 25)

    def test_status_notifier_host(self):
        with Rig("bell-box-sni", desktop=desktops.Xfce) as r:
            r.desktop.start()

            def click(repeat=1):
                r.screen.xdotool("mousemove", *map(str, XFCE_ICON_AT), "click", "--repeat",
                                 str(repeat), "--delay", "80", "1")
            self.check(r, r.sni.icon_colour, click, lambda: click(2), 30)

    def test_a_box_opened_while_ringing_leaves_the_click_silencing(self):
        with Rig("tone-behind-box") as r:
            r.desktop.start(window_manager=True)
            r.audio.start_pulseaudio()
            recorder = r.audio.start_recorder(os.path.join(r.root, "out.wav"))
            alarm = r.start_with_alarm(
                lambda at: time_text(at) + b"=Box while ringing\r\n",
                lambda: (wait_until(r.screen.main_window, 30, "the main window"),
                         recorder.wait_flowing()), 6)
            main = r.screen.main_window()
            wait_until(lambda: r.screen.icon_colour() == "yellow", 10, "the quiet bell")
            recorder.sleep_until(alarm + 0.5)
            self.assertTrue(poll(lambda: r.screen.icon_colour() == "red", 3),
                            "the alarm did not ring")

            box = open_refusal_box(r, main)
            opened = time.time()
            recorder.sleep_until(opened + 0.8)
            clicked = r.screen.click_icon_timed()
            self.assertTrue(poll(lambda: r.screen.icon_colour() == "yellow", 3),
                            f"the click did not acknowledge: {r.screen.icon_colour()}")
            recorder.sleep_until(clicked + 1.5)
            self.assertEqual([b.id for b in r.screen.visible_boxes()], [box.id],
                             "the box went away")
            rec = recorder.stop()

            onset = rec.onset(after=rec.offset(alarm - 1.5))
            self.assertIsNotNone(onset, "no tone was recorded")
            quiet, blocks = rec.quiet_blocks(rec.offset(opened) + 0.1, rec.offset(clicked) - 0.1)
            self.assertLess(quiet, blocks * 0.25, "the box opened in silence: nothing to stop")
            last = rec.last_sound(after=rec.offset(clicked) - 0.5)
            self.assertIsNotNone(last, "the tone was gone well before the click")
            silence = rec.wall(last) - clicked
            say(f"click with the box open -> silence: {silence * 1000:.1f} ms")
            self.assertLess(silence, SILENCE_BOUND, "the tone went on behind the box")

            r.screen.answer_box()
            wait_until(lambda: not r.screen.visible_boxes(), 10, "the box to close")
            r.screen.close_main_window()
            r.assert_exit_ok()


if __name__ == "__main__":
    rig.main()
