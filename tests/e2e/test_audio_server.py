#!/usr/bin/env python3
"""The tone against what an audio server does to it: a machine kept busy by low-priority work, a
server that stops answering while an alarm rings, one that is killed and started again, and none
at all. Whatever the server does, the window goes on: the clock ticks, a click acknowledges, the
end saves; the failure is said once on stderr.

Run: test_audio_server.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import signal
import time
import unittest

import rig
from rig import Rig, poll, say, time_text, wait_until

PREFIX = b"Vexo alarm      Last message of alarm was: "
SILENT_LINE = "alarms will be silent"


def silent_lines(output):
    return [line for line in output.splitlines() if SILENT_LINE in line]


class AudioServer(unittest.TestCase):
    def start(self, r, lead, alarms, audio=True):
        """Display, tray, maybe an audio server and a recorder, then the program with alarms
        given as (seconds after the first, message), the first `lead` seconds ahead (later on a
        machine too busy for that); returns the recorder (or None) and the alarms' times."""
        r.start_display()
        r.start_tray()
        recorder = None
        if audio:
            r.start_audio()
            recorder = r.start_recorder(os.path.join(r.root, "out.wav"))
        first = r.start_with_alarm(
            lambda at: b"".join(time_text(at + t) + b"=" + text + b"\r\n" for t, text in alarms),
            lambda: (wait_until(r.main_window, 30, "the main window"),
                     recorder and recorder.wait_flowing()), lead)
        return recorder, [first + t for t, _ in alarms]

    def test_tone_holds_on_a_machine_kept_busy_at_low_priority(self):
        with Rig("busy") as r:
            recorder, (alarm,) = self.start(r, 6, [(0, b"Busy")])
            r.start_busy_loops(2)
            recorder.sleep_until(alarm + 4.5)
            clicked = r.click_icon_timed()
            recorder.sleep_until(clicked + 0.5)
            rec = recorder.stop()

            onset = rec.onset(after=rec.offset(alarm - 1.5))
            self.assertIsNotNone(onset, "no tone was recorded")
            quiet, blocks = rec.quiet_blocks(onset + 0.02, rec.offset(clicked) - 0.05)
            say(f"busy machine: quiet 1 ms blocks while ringing: {quiet} of {blocks}")
            self.assertGreater(blocks, 3000)
            # The output keeps half a second to a second queued, far more than low-priority work
            # can hold up the sound thread for.
            self.assertEqual(quiet, 0, "the tone broke up")

    def test_a_server_stopped_while_ringing_never_holds_the_window(self):
        with Rig("stopped-server") as r:
            recorder, (alarm,) = self.start(r, 6, [(0, b"Frozen")])
            server = r.process("pulseaudio")
            recorder.sleep_until(alarm + 0.5)
            self.assertEqual(r.icon_colour(), "red")
            server.send_signal(signal.SIGSTOP)
            try:
                # The clock keeps ticking: its field changes every second.
                shots = []
                for _ in range(3):
                    shots.append(r.pixels(r.clock_field()))
                    time.sleep(1.1)
                self.assertNotEqual(shots[0], shots[1], "the clock stopped")
                self.assertNotEqual(shots[1], shots[2], "the clock stopped")

                r.click_icon()
                yellow = poll(lambda: r.icon_colour() == "yellow", 3.0)
                self.assertTrue(yellow, f"the bell after the click: {r.icon_colour()}")

                terminated = time.time()
                r.app.send_signal(signal.SIGTERM)
                r.assert_exit_ok(timeout=10)
                say(f"stopped server: TERM to exit {(time.time() - terminated) * 1000:.0f} ms")
            finally:
                server.send_signal(signal.SIGCONT)
            self.assertEqual(r.read(r.alarms_path), time_text(alarm) + b"=Frozen\r\n")
            self.assertIn(b"\r\nLastMessage=" + PREFIX + b"Frozen\r\n", r.read(r.ini_path))
            self.assertEqual(len(silent_lines(r.app_output())), 1, r.app_output())

    def test_a_server_started_again_is_used_at_the_next_alarm(self):
        with Rig("restarted-server") as r:
            recorder, (first, second) = self.start(r, 6, [(0, b"One"), (9, b"Two")])
            recorder.sleep_until(first + 1.0)
            first_rec = recorder.stop()
            self.assertIsNotNone(first_rec.onset(after=first_rec.offset(first - 1.5)),
                                 "the first alarm was not heard")

            server = r.process("pulseaudio")
            server.kill()
            server.wait(timeout=10)
            r.click_icon()
            wait_until(lambda: r.icon_colour() == "yellow", 3.0, "the bell to turn yellow")
            r.start_audio()
            recorder = r.start_recorder(os.path.join(r.root, "again.wav"))
            recorder.wait_flowing()
            self.assertLess(time.time(), second - 0.5, "the server was not back before the alarm")
            recorder.sleep_until(second + 1.5)
            rec = recorder.stop()
            onset = rec.onset(after=rec.offset(second - 1.5))
            self.assertIsNotNone(onset, "the next alarm was not heard")
            say(f"restarted server: second alarm -> tone {(rec.wall(onset) - second) * 1000:.0f} ms")

            r.close_main_window()
            r.assert_exit_ok()
            self.assertLessEqual(len(silent_lines(r.app_output())), 1, r.app_output())

    def test_without_a_server_the_ringing_is_silent_and_says_so_once(self):
        with Rig("no-server") as r:
            _, (first, second) = self.start(r, 5, [(0, b"One"), (6, b"Two")], audio=False)
            for alarm in (first, second):
                wait_until(lambda: time.time() > alarm + 0.3, 10, "the alarm")
                wait_until(lambda: r.icon_colour() == "red", 10, "the bell to turn red")
                r.click_icon()
                wait_until(lambda: r.icon_colour() == "yellow", 10, "the bell to turn yellow")
            r.close_main_window()
            r.assert_exit_ok()
            lines = silent_lines(r.app_output())
            self.assertEqual(len(lines), 1, r.app_output())
            self.assertTrue(lines[0].startswith("vexo-alarm: no audio server ("), lines[0])
            self.assertIn(b"\r\nLastMessage=" + PREFIX + b"Two\r\n", r.read(r.ini_path))


if __name__ == "__main__":
    rig.main()
