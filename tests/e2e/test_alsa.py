#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plain ALSA: no PulseAudio server answers, so the tone goes to ALSA's default device, here
ALSA's file plugin in front of its null device (set in the test's own ~/.asoundrc). That device
has no clock: it takes whatever it is given at once, so the file shows that the program paces
itself: it holds the alarm's pitch from the ringing to the click, as long as the ringing lasted.

Run: test_alsa.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import time
import unittest

import rig
from rig import Rig, say, time_text, wait_until
from rig.audio.wav import RATE, read_wav, rough_frequency

PITCH = 880
RING = 3.0
# The ringing's length in the file, give or take: the device holds 50 ms, the fades 5 ms each.
LENGTH_SLACK = 0.5


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Alsa(unittest.TestCase):
    def test_the_tone_goes_to_alsa_where_no_server_answers(self):
        with Rig("alsa") as r:
            out = os.path.join(r.root, "alsa-out.wav")
            with open(os.path.join(r.home, ".asoundrc"), "w") as f:
                f.write('pcm.!default { type file; slave.pcm "null"; '
                        f'file "{out}"; format "wav" }}\n')
            r.desktop.start()
            r.write_ini(b"[Settings]\r\nBeepTone=" + str(PITCH).encode() + b"\r\n")
            alarm = r.start_with_alarm(
                lambda at: time_text(at) + b"=Plain\r\n",
                lambda: wait_until(r.screen.main_window, 30, "the main window"), 5,
                start=lambda: r.start_app(DBUS_SESSION_BUS_ADDRESS="disabled:"))
            wait_until(lambda: time.time() > alarm + 0.5, 10, "the alarm")
            cpu_before, at_before = cpu_seconds(r.app.pid), time.time()
            wait_until(lambda: time.time() > alarm + RING, 10, "the ringing's end")
            cpu = (cpu_seconds(r.app.pid) - cpu_before) / (time.time() - at_before)
            self.assertEqual(r.screen.icon_colour(), "red")
            clicked = r.screen.click_icon_timed()
            wait_until(lambda: r.screen.icon_colour() == "yellow", 5, "the bell to turn yellow")
            # The device is closed once the fade has been heard.
            time.sleep(1.0)
            r.screen.close_main_window()
            r.assert_exit_ok()

            self.assertTrue(os.path.exists(out), "nothing was played to ALSA")
            samples, _ = read_wav(out)
            loud = [i for i, v in enumerate(samples) if abs(v) > 1000]
            self.assertTrue(loud, "the file holds no tone")
            length = (loud[-1] - loud[0]) / RATE
            ringing = clicked - alarm
            say(f"ALSA file: {len(samples) / RATE:.2f} s written, {length:.2f} s of tone for a "
                f"ringing of {ringing:.2f} s; the program's CPU while ringing {cpu * 100:.2f} %")
            self.assertAlmostEqual(length, ringing, delta=LENGTH_SLACK)
            quiet = sum(1 for a, b in zip(loud, loud[1:]) if b - a > 48)
            self.assertEqual(quiet, 0, "the tone has gaps")
            pitch = rough_frequency(out, loud[0] / RATE + 0.1, min(1.0, length - 0.2))
            say(f"pitch {pitch:.1f} Hz")
            self.assertAlmostEqual(pitch, PITCH, delta=PITCH * 0.02)
            output = r.app_output()
            self.assertNotIn("cannot be heard", output)


if __name__ == "__main__":
    rig.main()
