#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Closing the window while an alarm rings: the tone stops, the program ends with exit code 0, and
both files are saved (the alarm that fired stays in the list; the settings keep its banner text).

Run: test_close_ringing.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import time
import unittest

import rig
from rig import Rig, say, time_text, wait_until

PREFIX = b"Vexo alarm      Last message of alarm was: "
# Sanity bound for a working close, not a goal.
SILENCE_BOUND = 0.300


class CloseWhileRinging(unittest.TestCase):
    def test_close_stops_the_tone_and_saves(self):
        with Rig("close-ringing") as r:
            r.desktop.start()
            r.audio.start_pulseaudio()
            recorder = r.audio.start_recorder(os.path.join(r.root, "out.wav"))
            # The empty line goes at the close, as always; the alarm that rings stays.
            alarm = r.start_with_alarm(
                lambda at: time_text(at) + b"=Time to go\r\n\r\n",
                lambda: (wait_until(r.screen.main_window, 30, "the main window"),
                         recorder.wait_flowing()), 5)
            recorder.sleep_until(alarm + 1.0)

            closed = r.screen.close_main_window()
            r.assert_exit_ok()
            exited = time.time()
            recorder.sleep_until(exited + 0.5)
            rec = recorder.stop()

            onset = rec.onset(after=rec.offset(alarm - 1.5))
            self.assertIsNotNone(onset, "the alarm never rang")
            self.assertLess(rec.wall(onset), closed, "the tone began only after the close")
            last = rec.last_sound(after=rec.offset(closed))
            self.assertIsNotNone(last, "the tone had stopped before the close")
            silence = rec.wall(last) - closed
            say(f"close -> silence: {silence * 1000:.1f} ms after xclose started "
                f"(program gone {(exited - closed) * 1000:.0f} ms after it)")
            self.assertLess(silence, SILENCE_BOUND)

            self.assertEqual(r.read(r.alarms_path), time_text(alarm) + b"=Time to go\r\n")
            self.assertEqual(
                r.read(r.ini_path),
                b"[Settings]\r\nMessage=1\r\nFormTop=10\r\nFormLeft=10\r\nBeepTone=700\r\n"
                b"LastMessage=" + PREFIX + b"Time to go\r\n")


if __name__ == "__main__":
    rig.main()
