#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""An alarm rings on time, at the beep tone, without gaps, with the red bell, until a click on the
icon silences it and the bell turns yellow again; the close then saves the fired alarm and its
banner text.

The sound is recorded from a null sink, once on PulseAudio and once on PipeWire (through
pipewire-pulse, as on most desktops now). The latencies printed here (alarm second to
sound, click to silence) are for reading; the goals for them are measured by the benchmarks. The
bounds asserted are generous and only catch a broken mechanism (a tone a second late, a click that
does not stop it).

Run: test_ringing.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import time
import unittest

import rig
from rig import Rig, poll, say, time_text, wait_until

PREFIX = b"Vexo alarm      Last message of alarm was: "
PITCH = 1000
# Sanity bounds for a working mechanism, not the goals: the tone belongs to the alarm's own second
# and not to the next one. The latency goals are measured by bench/, on a quiet machine; a shared
# one delayed the first tone by up to 170 ms on PulseAudio and 240 ms on PipeWire.
ONSET_BOUND = 0.500
ONSET_BOUND_PIPEWIRE = 0.500
# The recording places a sound in time to within a few tens of milliseconds.
EARLY_BOUND = 0.100
SILENCE_BOUND = 0.200
# Beyond this the recording cannot place a sound in time well enough for the onset bound.
TRUSTED_DISAGREEMENT = 0.030


class Ringing(unittest.TestCase):
    def test_alarm_rings_and_a_click_silences_it(self):
        self.ring_and_silence("pulseaudio")

    def test_the_same_on_pipewire(self):
        self.ring_and_silence("pipewire")

    def ring_and_silence(self, server):
        say(f"audio server: {server}")
        with Rig("ringing-" + server) as r:
            r.desktop.start()
            if server == "pipewire":
                r.audio.start_pipewire()
            else:
                r.audio.start_pulseaudio()
            r.write_ini(b"[Settings]\r\nBeepTone=" + str(PITCH).encode() + b"\r\n")
            recorder = r.audio.start_recorder(os.path.join(r.root, "out.wav"))
            # Room for the recorder's stall (up to 2 s) and the program's start. PipeWire's
            # session manager has a bus; the program does not need it here.
            alarm = r.start_with_alarm(
                lambda at: time_text(at) + b"=Wake up\r\n",
                lambda: (wait_until(r.screen.main_window, 30, "the main window"),
                         recorder.wait_flowing()),
                5, start=lambda: r.start_app(DBUS_SESSION_BUS_ADDRESS="disabled:"))
            self.assertEqual(r.screen.icon_colour(), "yellow", "quiet before the alarm")

            recorder.sleep_until(alarm + 0.6)
            # The bell is checked after the sound has been measured, so that a failure of one
            # still reports the other.
            red = poll(lambda: r.screen.icon_colour() == "red", 2.0)
            bell_while_ringing = r.screen.icon_colour()
            recorder.sleep_until(time.time() + 0.2)

            clicked = r.screen.click_icon_timed()
            yellow = poll(lambda: r.screen.icon_colour() == "yellow", 2.0)
            bell_after_click = r.screen.icon_colour()
            recorder.sleep_until(clicked + 0.6)
            rec = recorder.stop()

            say(f"recording: {rec.duration():.3f} s; first-sample time by stop and by growth "
                f"disagree by {rec.disagreement * 1000:.1f} ms")
            onset = rec.onset(after=rec.offset(alarm - 1.5))
            self.assertIsNotNone(onset, "no tone was recorded")
            latency = rec.wall(onset) - alarm
            say(f"alarm second -> tone: {latency * 1000:.1f} ms")
            if rec.disagreement <= TRUSTED_DISAGREEMENT:
                self.assertGreater(latency, -EARLY_BOUND, "the tone came before its second")
                bound = ONSET_BOUND_PIPEWIRE if server == "pipewire" else ONSET_BOUND
                self.assertLess(latency, bound, "the tone came late")
            else:
                say("the recording's time mapping is too loose to assert the onset")
                self.assertLess(abs(latency), 0.5)

            # One steady tone at the beep pitch from the onset until the click.
            click_offset = rec.offset(clicked)
            quiet, blocks = rec.quiet_blocks(onset + 0.02, click_offset)
            say(f"quiet 1 ms blocks while ringing: {quiet} of {blocks}")
            self.assertGreater(blocks, 500)
            # A loop that waits between its tones, or beeps once a tick, is mostly quiet; a busy
            # machine may starve a working one of a few milliseconds now and then.
            self.assertLess(quiet, blocks * 0.25, "the tone has gaps")
            pitch = rec.rough_frequency(onset + 0.05, min(0.5, click_offset - onset - 0.1))
            say(f"pitch: {pitch:.1f} Hz")
            self.assertAlmostEqual(pitch, PITCH, delta=PITCH * 0.02)

            # The click ends the tone: from the press to the last sound. The tone sounds up to
            # the click, so the last sound is its end (a few ms either side of the press lie
            # within what the recording can tell).
            last = rec.last_sound(after=click_offset - 0.5)
            self.assertIsNotNone(last, "the tone was gone well before the click")
            silence = rec.wall(last) - clicked
            say(f"click -> silence: {silence * 1000:.1f} ms")
            self.assertLess(silence, SILENCE_BOUND)
            self.assertGreater(rec.duration() - last, 0.3,
                               "too little recorded after the silence to tell it lasted")
            self.assert_fades_at_both_ends(rec, onset, last)

            self.assertTrue(red, f"the bell while ringing: {bell_while_ringing}")
            self.assertTrue(yellow, f"the bell after the click: {bell_after_click}")

            r.screen.close_main_window()
            r.assert_exit_ok()
            self.assertEqual(r.read(r.alarms_path), time_text(alarm) + b"=Wake up\r\n")
            ini = r.read(r.ini_path)
            self.assertIn(b"\r\nLastMessage=" + PREFIX + b"Wake up\r\n", ini)
            self.assertIn(b"\r\nBeepTone=1000\r\n", ini)

    def assert_fades_at_both_ends(self, rec, onset, last):
        """The tone swells in and dies away over a few milliseconds, with no jump in the wave:
        the start and the stop are written over sound the server already holds, and landing on
        samples it had taken would cut the wave (a click), or play a fade from its middle."""
        steady = rec.largest_step(onset + 0.1, onset + 0.3)
        full = rec.peak(onset + 0.1, onset + 0.3)
        first = rec.first_sound(after=onset - 0.02)
        # Each end: its outer millisecond, and the 10 ms of tone inside it.
        for name, outer, inner in (("start", (first, first + 0.001), (first + 0.001, first + 0.011)),
                                   ("stop", (last - 0.001, last), (last - 0.011, last - 0.001))):
            if rec.has_gap(*inner):
                # PipeWire's null sink now and then loses a 256-sample quantum from the
                # recording; a jump beside that gap says nothing about the tone.
                say(f"{name}: the recording has a gap here; not judged")
                continue
            jump = rec.largest_step(min(outer[0], inner[0]) - 0.002, max(outer[1], inner[1]) + 0.002)
            say(f"{name}: largest step {jump} (steady tone {steady}); "
                f"peak in its outer millisecond {rec.peak(*outer)} of {full}")
            self.assertLess(jump, steady * 1.3 + 100, f"the wave jumps at the {name}")
            self.assertLess(rec.peak(*outer), full * 0.6, f"no fade at the {name}")

if __name__ == "__main__":
    rig.main()
