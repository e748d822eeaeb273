# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""One alarm in a fresh copy of the program, recorded from the null sink's monitor and ended by a
click on the bell: the program's CPU while it rings, the sound's timing against the alarm's
second and the click, its dropouts, and the server's underflows."""

import os
import re
import signal
import statistics
import threading
import time

import rig as e2e

from .procfs import thread_cpu, usage
from .session import OURS_TITLE, log
from .traces import percentile, read_traces, skipped_seconds, wait_trace

# A sample above this (about -30 dBFS) is sound; the tone is played at half of full scale.
SOUND_THRESHOLD = 1000
# A run of quiet samples longer than this (0.5 ms) is a gap, not a zero crossing of the tone.
DROPOUT_SAMPLES = 24


class SizeWatch(threading.Thread):
    """Notes when the recording grows. Each growth bounds the moment its last sample was taken
    from above, which anchors the recording's samples to the wall clock."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.seen = []
        self.done = threading.Event()

    def run(self):
        last = -1
        while not self.done.is_set():
            try:
                size = os.stat(self.path).st_size
            except FileNotFoundError:
                size = -1
            now = time.time()
            if size != last:
                self.seen.append((now, size))
                last = size
            time.sleep(0.0005)


def ring_once(rig, tag, ring_s=10.0, busy=False, stall=False, lead_s=7, server="pulseaudio"):
    """One ring. busy: two busy loops at the lowest priority meanwhile. stall: the audio server
    is stopped (SIGSTOP) half a second into the ringing, and the program is ended with SIGTERM
    after the click."""
    ring = Ring(rig, tag, rig.desk.process(server), lead_s)
    result = {}
    try:
        ring.until_ringing(busy)
        time.sleep(0.5)
        if not busy and not stall:
            ring.save_sinks()
        if stall:
            ring.server.send_signal(signal.SIGSTOP)
        stalled_at = time.time()
        ring.sample_usage(ring_s)
        result["click_to_ack_ms"] = ring.click()
        if stall:
            result.update(ring.end_stalled())
            result["seconds_skipped"], result["seconds"] = skipped_seconds(
                ring.trace, int(stalled_at) + 1, int(stalled_at + ring_s) - 1)
        ring.stop = wait_trace(ring.trace, "ring-stop", 5)
        time.sleep(1.0)
        ring.end_recording()
    finally:
        ring.clean_up(stall)
    result.update(ring.trace_figures())
    result.update(ring.usage_figures(tag))
    if stall:
        return result
    result.update(ring.sound_figures())
    result.update(ring.loop_figures(result["tone_seconds"]))
    return result


class Ring:
    """The state of one ring, from the program's start to the analysis of its recording."""

    def __init__(self, rig, tag, server, lead_s):
        self.rig = rig
        self.desk = rig.desk
        self.server = server
        self.alarm = int(time.time()) + lead_s
        key = time.strftime("%H:%M:%S", time.localtime(self.alarm))
        self.alarms_line = f"{key}=Bench alarm\r\n".encode()
        self.tag = tag
        self.trace = os.path.join(rig.results, f"{tag}-trace.err")
        self.wav = os.path.join(rig.results, f"{tag}.wav")
        env = dict(rig.env, PULSE_SERVER=f"unix:{self.desk.audio.socket}")
        self.program = rig.ours_folder(tag, self.alarms_line)
        self.ours = rig.start([self.program], log=self.trace, env=env)
        self.recorder = self.watch = None
        self.start = self.stop = self.click_trace = self.pressed = None

    def until_ringing(self, busy):
        """Waits for the window, starts the recording well ahead, then waits for the ring."""
        self.rig.wait_window(OURS_TITLE, self.ours)
        # The recorder starts well before the tone: an idle null sink stalls the first writes.
        pause = self.alarm - 2.5 - time.time()
        if pause < 0.5:
            raise RuntimeError("the program took too long to start for the alarm set")
        time.sleep(pause)
        self.watch = SizeWatch(self.wav)
        self.watch.start()
        self.recorder = self.desk.audio.start_recorder(self.wav)
        if busy:
            self.desk.start_busy_loops(2)
        self.start = wait_trace(self.trace, "ring-start", self.alarm + 5 - time.time())
        if not self.start:
            raise RuntimeError("the alarm did not ring")

    def save_sinks(self):
        with open(os.path.join(self.rig.results, f"{self.tag}-sinks.txt"), "w") as f:
            f.write(self.desk.run(["pactl", "list", "sinks"]).stdout)

    def sample_usage(self, ring_s):
        """The program's and the server's CPU over ring_s seconds of ringing."""
        self.before, self.server_before = usage(self.ours.pid), usage(self.server.pid)
        self.threads_before = thread_cpu(self.ours.pid)
        time.sleep(ring_s)
        self.after, self.server_after = usage(self.ours.pid), usage(self.server.pid)
        self.threads_after = thread_cpu(self.ours.pid)
        if self.ours.poll() is not None or wait_trace(self.trace, "ring-stop", 0):
            raise RuntimeError(f"the ringing ended before the click (status {self.ours.poll()})")

    def click(self):
        """Clicks the bell; ms from the press to the program's taking it."""
        self.pressed = self.desk.screen.click_icon_timed()
        self.click_trace = wait_trace(self.trace, "tray-click", 5)
        if not self.click_trace:
            raise RuntimeError("a click on the icon was not taken")
        return self.click_trace[1] - self.pressed * 1000

    def end_stalled(self):
        """With the server stopped: the bell turning yellow, then the end by TERM and whether it
        saved both files."""
        result = {}
        yellow = e2e.poll(lambda: self.desk.screen.icon_colour() == "yellow", 5.0, interval=0.01)
        result["click_to_yellow_seen_ms"] = (time.time() - self.pressed) * 1000 if yellow else None
        terminated = time.time()
        self.ours.send_signal(signal.SIGTERM)
        self.ours.wait(timeout=15)
        result["term_to_exit_ms"] = (time.time() - terminated) * 1000
        with open(os.path.join(os.path.dirname(self.program), "Alarms.alm"), "rb") as f:
            alarms_saved = f.read() == self.alarms_line
        with open(self.program + ".INI", "rb") as f:
            ini_saved = b"LastMessage=Vexo alarm" in f.read()
        result["files_saved"] = alarms_saved and ini_saved
        return result

    def end_recording(self):
        self.recorder.stop()
        self.recorder = None
        self.watch.done.set()
        self.watch.join()

    def clean_up(self, stall):
        if self.watch:
            self.watch.done.set()
        if self.recorder:
            self.desk.end(self.recorder.process)
        for process in self.desk.processes("busy"):
            self.desk.end(process)
        if stall:
            self.server.send_signal(signal.SIGCONT)
        self.rig.stop(self.ours)

    def trace_figures(self):
        stop = self.stop
        with open(self.trace, encoding="latin-1") as f:
            # One line says that the ringing cannot be heard while the server is stopped.
            silent = sum("the alarm cannot be heard" in line for line in f)
        # The server ran out of the tone's samples: counted where it happens, by the stream's
        # underflow callback, from the start of the ringing to its stop.
        underflows = sum(1 for event, wall, _ in read_traces(self.trace)
                         if event == "tone-underflow" and wall >= self.start[1]
                         and (not stop or wall <= stop[1]))
        return {"silent_lines": silent, "underflows": underflows}

    def usage_figures(self, tag):
        span = self.after["when"] - self.before["when"]
        pid = self.ours.pid
        threads = {f"{name} ({tid})": (cpu - self.threads_before.get(tid, (name, 0))[1]) / span
                   for tid, (name, cpu) in self.threads_after.items()}
        log(f"{tag}: CPU per thread: " + ", ".join(f"{k} {v * 100:.2f} %"
                                                 for k, v in threads.items()))
        return {
            "cpu_fraction": (self.after["exact"] - self.before["exact"]) / span,
            "threads": threads,
            "window_thread": threads.get(
                f"{self.threads_after.get(str(pid), ('', 0))[0]} ({pid})", float("nan")),
            "server_cpu_fraction":
                (self.server_after["exact"] - self.server_before["exact"]) / span,
        }

    def sound_figures(self):
        """The tone's timing and dropouts, from the recording and when the file grew."""
        samples, data_offset = e2e.read_wav(self.wav)
        loud = [i for i, v in enumerate(samples) if abs(v) > SOUND_THRESHOLD]
        if not loud:
            raise RuntimeError("the recording holds no tone")
        onset, silence = loud[0], loud[-1] + 1
        gaps = [b - a - 1 for a, b in zip(loud, loud[1:]) if b - a - 1 > DROPOUT_SAMPLES]
        # Each growth of the file bounds when its last sample reached the recorder. Only growths
        # well inside the tone count: the null sink renders further ahead while no program
        # plays into it, which would shift the whole time base.
        anchors = [t - (size - data_offset) / 2 / e2e.RATE for t, size in self.watch.seen
                   if onset + e2e.RATE // 20 <= (size - data_offset) // 2 <= silence]
        if not anchors:
            raise RuntimeError("the recording did not grow while the tone played")
        # The floor of the bounds: the 5th percentile rather than the minimum, which a moment of
        # shifted sink timing can pull down.
        origin = percentile(anchors, 5)  # wall time of sample 0 as rendered by the sink
        return {
            "alarm_to_sound_ms": (origin + onset / e2e.RATE) * 1000 - self.alarm * 1000,
            "click_to_silence_ms": (origin + silence / e2e.RATE) * 1000 - self.click_trace[1],
            "ring_start_after_alarm_ms": self.start[1] - self.alarm * 1000,
            "longest_dropout_ms": max(gaps, default=0) / e2e.RATE * 1000,
            "dropout_samples": gaps,
            "dropouts": len(gaps),
            "tone_seconds": (silence - onset) / e2e.RATE,
            "calibration_spread_ms": (statistics.median(anchors) - origin) * 1000,
            "pitch_hz": e2e.rough_frequency(self.wav, onset / e2e.RATE + 0.5,
                                            max(0.1, (silence - onset) / e2e.RATE - 1.0)),
        }

    def loop_figures(self, tone_seconds):
        """A ring-stop detail such as "max-gap-us=1234 max-pass-us=567" gives, from inside, the
        longest time between the starts of two event-processing passes and the longest pass."""
        detail = self.stop[2] if self.stop else ""
        result = {}
        for name in ("gap", "pass"):
            match = re.search(rf"max-{name}-us=(\d+)", detail)
            result[f"longest_{name}_ms"] = int(match.group(1)) / 1000 if match else None
        match = re.search(r"passes=(\d+)", detail)
        result["passes_per_s"] = (int(match.group(1)) / (tone_seconds or 1)) if match else None
        return result
