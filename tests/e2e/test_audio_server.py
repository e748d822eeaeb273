#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The tone against what an audio server does to it: a machine kept busy by low-priority work, a
server that stops answering while an alarm rings and then goes on, one that is killed and started
again, a fresh server whose idle sink begins to play late, and none at all. Whatever the server
does, the window goes on: the clock ticks, a click acknowledges, the end saves; the tone comes
back as soon as a server plays again, and stderr says when a ringing cannot be heard and when it
is heard again, never that alarms will be silent.

The times printed (server going on to tone, new server to tone) are for reading; the bounds
asserted only catch a broken mechanism (a tone that never comes back, or only at the next alarm).

Run: test_audio_server.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import signal
import time
import unittest

import rig
from rig import Rig, poll, say, time_text, wait_until

PREFIX = b"Vexo alarm      Last message of alarm was: "
CANNOT = "the alarm cannot be heard: "
AGAIN = "the alarm is heard again"
# Far beyond the goals (tens of milliseconds after a stall, a second and a half after a restart):
# only a tone that does not come back within its ringing fails.
BACK_BOUND = 1.0
RESTART_BOUND = 3.0


def lines(output, text):
    return [line for line in output.splitlines() if text in line]


def tone_back(rec, wall_time, horizon=4.0):
    """The wall time from which the tone holds for 100 ms on end, from wall_time on (20 ms
    before, for the recording's time mapping); None when it never does within horizon."""
    first = max(0.0, rec.offset(wall_time) - 0.02)
    loud = [rec.quiet_blocks(first + i / 1000, first + (i + 1) / 1000)[0] == 0
            for i in range(int(horizon * 1000))]
    run = 0
    for i, sounds in enumerate(loud):
        run = run + 1 if sounds else 0
        if run == 100:
            return rec.wall(first + (i - 99) / 1000)
    return None


class AudioServer(unittest.TestCase):
    def start(self, r, lead, alarms, audio="pulseaudio", recorder=True):
        """Display, tray, maybe an audio server and a recorder, then the program with alarms
        given as (seconds after the first, message), the first `lead` seconds ahead (later on a
        machine too busy for that); returns the recorder (or None) and the alarms' times."""
        r.desktop.start()
        rec = None
        if audio == "pulseaudio":
            r.audio.start_pulseaudio()
        elif audio == "pipewire":
            r.audio.start_pipewire()
        if audio and recorder:
            rec = r.audio.start_recorder(os.path.join(r.root, "out.wav"))
        first = r.start_with_alarm(
            lambda at: b"".join(time_text(at + t) + b"=" + text + b"\r\n" for t, text in alarms),
            lambda: (wait_until(r.screen.main_window, 30, "the main window"),
                     rec and rec.wait_flowing()), lead,
            start=lambda: r.start_app(DBUS_SESSION_BUS_ADDRESS="disabled:"))
        return rec, [first + t for t, _ in alarms]

    def assert_holds(self, rec, start, end, what):
        quiet, blocks = rec.quiet_blocks(rec.offset(start), rec.offset(end))
        say(f"{what}: quiet 1 ms blocks {quiet} of {blocks}")
        self.assertGreater(blocks, 500)
        self.assertLess(quiet, blocks * 0.02, f"{what}: the tone does not hold")

    def test_tone_holds_on_a_machine_kept_busy_at_low_priority(self):
        with Rig("busy") as r:
            recorder, (alarm,) = self.start(r, 6, [(0, b"Busy")])
            r.start_busy_loops(2)
            recorder.sleep_until(alarm + 4.5)
            clicked = r.screen.click_icon_timed()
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

    def stop_mid_ringing(self, server_name, audio):
        """The server stopped (SIGSTOP) for 2 s in the middle of a ringing: the window goes on,
        and the tone is back as soon as the server goes on, until the click."""
        with Rig(f"stopped-{server_name}") as r:
            recorder, (alarm,) = self.start(r, 6, [(0, b"Frozen")], audio=audio)
            server = r.process(server_name)
            recorder.sleep_until(alarm + 1.0)
            self.assertEqual(r.screen.icon_colour(), "red")
            server.send_signal(signal.SIGSTOP)
            try:
                # The clock keeps ticking: its field changes every second.
                shots = []
                for _ in range(2):
                    shots.append(r.screen.pixels(r.screen.clock_field()))
                    time.sleep(1.05)
                self.assertNotEqual(shots[0], shots[1], "the clock stopped")
            finally:
                resumed = time.time()
                server.send_signal(signal.SIGCONT)
            recorder.sleep_until(resumed + 2.5)
            clicked = r.screen.click_icon_timed()
            yellow = poll(lambda: r.screen.icon_colour() == "yellow", 3.0)
            recorder.sleep_until(clicked + 0.5)
            rec = recorder.stop()
            self.assertTrue(yellow, f"the bell after the click: {r.screen.icon_colour()}")
            if audio == "pipewire":
                # The recorder goes through pipewire-pulse too, and loses what came while it was
                # stopped: only the recording's end is anchored, by the moment it was stopped.
                rec.first_sample_time = rec.from_stop

            back = tone_back(rec, resumed)
            self.assertIsNotNone(back, "the tone never came back")
            say(f"{server_name} stopped 2 s: server on -> tone {(back - resumed) * 1000:.0f} ms")
            self.assertLess(back - resumed, BACK_BOUND)
            self.assert_holds(rec, back + 0.05, clicked - 0.05, "after the stall")
            r.screen.close_main_window()
            r.assert_exit_ok()
            self.assertEqual(r.read(r.alarms_path), time_text(alarm) + b"=Frozen\r\n")
            self.assertIn(b"\r\nLastMessage=" + PREFIX + b"Frozen\r\n", r.read(r.ini_path))
            output = r.app_output()
            self.assertEqual(lines(output, "alarms will be silent"), [], output)
            self.assertLessEqual(len(lines(output, CANNOT)), 1, output)
            self.assertEqual(len(lines(output, CANNOT)), len(lines(output, AGAIN)), output)

    def test_a_server_stopped_while_ringing_plays_on_when_it_goes_on(self):
        self.stop_mid_ringing("pulseaudio", "pulseaudio")

    def test_pipewire_pulse_stopped_while_ringing_plays_on_when_it_goes_on(self):
        self.stop_mid_ringing("pipewire-pulse", "pipewire")

    def restart_mid_ringing(self, server_name, audio):
        """The server killed in the middle of a ringing and a new one up a second later, as
        after an upgrade or a crash: the same ringing is heard again on the new server."""
        with Rig(f"restarted-{server_name}") as r:
            recorder, (alarm,) = self.start(r, 6, [(0, b"Again")], audio=audio)
            recorder.sleep_until(alarm + 1.0)
            first = recorder.stop()
            self.assertIsNotNone(first.onset(after=first.offset(alarm - 1.5)),
                                 "the alarm was not heard")
            server = r.process(server_name)
            server.kill()
            server.wait(timeout=10)
            r.end(server)
            time.sleep(1.0)
            started = time.time()
            if audio == "pipewire":
                r.spawn(server_name, [server_name], env=r.base_env())
                r.audio.wait_answers("pipewire-pulse to answer again")
            else:
                r.audio.start_pulseaudio()
            recorder = r.audio.start_recorder(os.path.join(r.root, "again.wav"))
            recorder.sleep_until(started + 4.0)
            clicked = r.screen.click_icon_timed()
            recorder.sleep_until(clicked + 0.5)
            rec = recorder.stop()
            self.assertEqual(r.screen.icon_colour(), "yellow")
            back = tone_back(rec, started, horizon=6.0)
            self.assertIsNotNone(back, "the tone did not come back on the new server")
            say(f"{server_name} restarted: new server -> tone {(back - started) * 1000:.0f} ms "
                f"(recording's time mapping within {rec.disagreement * 1000:.0f} ms)")
            self.assertLess(back - started, RESTART_BOUND)
            self.assert_holds(rec, back + 0.05, clicked - 0.05, "on the new server")
            r.screen.close_main_window()
            r.assert_exit_ok()
            output = r.app_output()
            self.assertEqual(lines(output, "alarms will be silent"), [], output)
            cannot = lines(output, CANNOT)
            self.assertEqual(len(cannot), 1, output)
            self.assertIn("lost", cannot[0])
            self.assertEqual(len(lines(output, AGAIN)), 1, output)

    def test_a_server_restarted_while_ringing_gets_the_ringing_back(self):
        self.restart_mid_ringing("pulseaudio", "pulseaudio")

    def test_pipewire_pulse_restarted_while_ringing_gets_the_ringing_back(self):
        self.restart_mid_ringing("pipewire-pulse", "pipewire")

    def test_a_fresh_server_that_plays_late_is_heard_as_soon_as_it_plays(self):
        """Nothing records or plays on the fresh server before the alarm: its idle sink takes
        the new stream late. A recorder started only 2.5 s after the alarm's second (one started
        earlier would wake the sink and hide this) hears the tone from then until the click."""
        with Rig("late-sink") as r:
            _, (alarm,) = self.start(r, 5, [(0, b"Late")], recorder=False)
            wait_until(lambda: time.time() > alarm + 2.5, 10, "the late recorder's moment")
            recorder = r.audio.start_recorder(os.path.join(r.root, "late.wav"))
            recorder.wait_flowing()
            recorder.sleep_until(time.time() + 1.5)
            clicked = r.screen.click_icon_timed()
            recorder.sleep_until(clicked + 0.5)
            rec = recorder.stop()
            onset = rec.onset()
            self.assertIsNotNone(onset, "the ringing was silent on a fresh server")
            self.assert_holds(rec, rec.wall(onset) + 0.05, clicked - 0.05, "late recorder")
            r.screen.close_main_window()
            r.assert_exit_ok()
            output = r.app_output()
            self.assertEqual(lines(output, CANNOT), [], output)

    def test_without_a_server_the_ringing_says_why_and_tries_again(self):
        with Rig("no-server") as r:
            _, (first, second) = self.start(r, 5, [(0, b"One"), (6, b"Two")], audio=None)
            for alarm in (first, second):
                wait_until(lambda: time.time() > alarm + 1.5, 10, "the alarm")
                wait_until(lambda: r.screen.icon_colour() == "red", 10, "the bell to turn red")
                r.screen.click_icon()
                wait_until(lambda: r.screen.icon_colour() == "yellow", 10,
                           "the bell to turn yellow")
            r.screen.close_main_window()
            r.assert_exit_ok()
            output = r.app_output()
            self.assertEqual(lines(output, "alarms will be silent"), [], output)
            cannot = lines(output, CANNOT)
            # One line for each ringing, naming both outputs it tried.
            self.assertEqual(len(cannot), 2, output)
            self.assertIn("PulseAudio: Connection refused", cannot[0])
            self.assertIn("ALSA: ", cannot[0])
            self.assertIn(b"\r\nLastMessage=" + PREFIX + b"Two\r\n", r.read(r.ini_path))

    def test_no_server_is_started_for_the_ringing(self):
        """A user whose client.conf allows autospawn, with no server running: the ringing,
        through PulseAudio and then ALSA's default device (whose Debian configuration asks
        PulseAudio too), never starts one. Autospawn is never done as root, so the session runs
        as a user of the test's own; the server 'binary' named in client.conf only leaves a
        mark."""
        with Rig("no-autospawn") as r:
            r.become_user()
            mark = os.path.join(r.root, "spawned")
            spawner = os.path.join(r.tools, "fake-pulseaudio")
            with open(spawner, "w") as f:
                f.write(f"#!/bin/sh\necho \"$@\" >> {mark}\nexit 1\n")
            os.chmod(spawner, 0o755)
            config = os.path.join(r.home, ".config", "pulse")
            os.makedirs(config)
            with open(os.path.join(config, "client.conf"), "w") as f:
                f.write(f"autospawn = yes\ndaemon-binary = {spawner}\n")
            r.chown_tree(r.root)
            r.desktop.start()
            alarm = r.start_with_alarm(
                lambda at: time_text(at) + b"=Quiet\r\n",
                lambda: wait_until(r.screen.main_window, 30, "the main window"), 5,
                start=lambda: r.start_app(DBUS_SESSION_BUS_ADDRESS="disabled:",
                                          PULSE_SERVER=None))
            wait_until(lambda: time.time() > alarm + 2.0, 10, "the alarm")
            self.assertEqual(r.screen.icon_colour(), "red")
            r.screen.click_icon()
            r.screen.close_main_window()
            r.assert_exit_ok()
            if os.path.exists(mark):
                self.fail("a server was started: " + r.read(mark).decode())
            self.assertEqual(len(lines(r.app_output(), CANNOT)), 1, r.app_output())


if __name__ == "__main__":
    rig.main()
