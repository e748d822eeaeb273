#!/usr/bin/env python3
"""Measures the built program as a user runs it and prints one table of figures.

Started by bench/run after the build. Every process started here (display, tray host, audio
server, recorder, load generators, the programs) runs in a session of its own and is ended by its
PID when its phase is over, when a phase fails, and on Ctrl+C.
"""

import argparse
import datetime
import json
import os
import platform
import re
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

import rig as e2e  # the end-to-end rig's processes and probes (tests/ on PYTHONPATH)

CLK_TCK = os.sysconf("SC_CLK_TCK")
OURS_TITLE = "Vexo alarm"
BASELINE_TITLE = "vexo-baseline"
# A sample above this (about -30 dBFS) is sound; the tone is played at half of full scale.
SOUND_THRESHOLD = 1000
# A run of quiet samples longer than this (0.5 ms) is a gap, not a zero crossing of the tone.
DROPOUT_SAMPLES = 24
# The rig's PipeWire now and then loses whole 256-sample quanta from its own recording: a plain
# file that pacat plays through it, recorded by parec, shows the same gaps.
PIPEWIRE_QUANTUM = 256


def recording_gaps(figures):
    """Of a PipeWire ring's gaps, those that are the recording's: whole quanta (give or take the
    quiet samples of a zero crossing at each edge) while the stream reported no underflow. Any
    other gap, or any gap beside an underflow, counts against the tone."""
    if figures.get("underflows") != 0:
        return []
    edge = 4
    return [n for n in figures["dropout_samples"]
            if n >= PIPEWIRE_QUANTUM - edge
            and min(n % PIPEWIRE_QUANTUM, PIPEWIRE_QUANTUM - n % PIPEWIRE_QUANTUM) <= edge]


def log(message):
    print(f"[bench {time.strftime('%H:%M:%S')}] {message}", file=sys.stderr, flush=True)


class Interrupted(Exception):
    pass


def on_signal(signum, _frame):
    raise Interrupted(signal.Signals(signum).name)


def at_normal_priority():
    """Runs in a load generator before it starts: back to priority 0 if bench/run was niced."""
    try:
        os.setpriority(os.PRIO_PROCESS, 0, 0)
    except OSError:
        pass  # only a privileged user may raise the priority back to 0


class Bench:
    """The build under measurement, the results folder, and the end-to-end rig that starts,
    tracks and ends every process of the benchmark (its folder is the scratch folder)."""

    def __init__(self, build, results):
        self.build = build
        self.results = results
        self.desk = e2e.Rig("bench", program=os.path.join(build, "app", "vexo-alarm"))
        self.tmp = self.desk.root
        self.display = None
        self.env = None
        self._count = 0

    def start(self, args, log=None, env=None, **kwargs):
        """A process of the benchmark, its output in log (or in the scratch folder)."""
        self._count += 1
        return self.desk.spawn(f"bench-{self._count}", args, env=env or self.env, log=log,
                               **kwargs)

    def stop(self, proc):
        self.desk.end(proc)

    def close(self):
        self.desk.stop()

    # --- the desktop -----------------------------------------------------------------------

    def start_desktop(self):
        """The display and the tray host, started by the end-to-end rig: one definition of each
        process the project starts."""
        self.desk.start_display()
        self.desk.start_tray()
        self.env = dict(self.desk.base_env(), QT_QPA_PLATFORM="xcb")
        self.display = self.desk.display
        log(f"virtual display {self.display}")

    def check_desktop(self):
        for name in ("xvfb", "trayer"):
            process = self.desk.process(name)
            if process is None or process.poll() is not None:
                raise RuntimeError("the virtual display or the tray host has ended")

    # --- the programs ----------------------------------------------------------------------

    def tool(self, name):
        return os.path.join(self.build, "bench", name)

    def ours_folder(self, name, alarms=b""):
        """A folder of its own with a copy of the program, so that its files land there."""
        folder = os.path.join(self.tmp, name)
        os.makedirs(folder, exist_ok=True)
        program = os.path.join(folder, "vexo-alarm")
        if not os.path.exists(program):
            shutil.copy2(self.desk.exe, program)
        self.reset_ours(folder, alarms)
        return program

    @staticmethod
    def reset_ours(folder, alarms=b""):
        # An empty alarms file, or the program greets us with a modal box; no settings yet.
        with open(os.path.join(folder, "Alarms.alm"), "wb") as f:
            f.write(alarms)
        for name in os.listdir(folder):
            if name.endswith(".INI") or name.startswith("."):
                os.remove(os.path.join(folder, name))

    def wait_window(self, title, proc, timeout=30):
        """Waits until a top-level window with that title is mapped; returns its id."""
        self._count += 1
        output = os.path.join(self.tmp, f"mapwait-{self._count}.log")
        waiter = self.start([self.tool("vexo-mapwait"), "--min-size", "50", "--timeout",
                             str(timeout), "--name", title], log=output)
        try:
            while waiter.poll() is None:
                if proc.poll() is not None:
                    raise RuntimeError(f"{title}: the program ended before showing its window")
                time.sleep(0.02)
        finally:
            self.stop(waiter)
        with open(output) as f:
            text = f.read()
        match = re.search(r"^window (0x[0-9a-fA-F]+)", text, re.MULTILINE)
        if waiter.returncode != 0 or not match:
            raise RuntimeError(f"{title}: {text.strip()}")
        return int(match.group(1), 16)


# --- /proc readings ----------------------------------------------------------------------------

def cpu_ticks(pid):
    """utime + stime of the whole process, in seconds (clock-tick resolution)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def task_ids(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return []


def cpu_exact(pid):
    """Time on a CPU summed over the live threads, in seconds (nanosecond resolution)."""
    total = 0
    for tid in task_ids(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def context_switches(pid):
    """Voluntary plus involuntary switches summed over the live threads."""
    total = 0
    for tid in task_ids(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def thread_cpu(pid):
    """Seconds on a CPU per live thread, by thread id and name."""
    threads = {}
    for tid in task_ids(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
        except (FileNotFoundError, ProcessLookupError):
            continue
        threads[tid] = (name, ns / 1e9)
    return threads


def usage(pid):
    return {"ticks": cpu_ticks(pid), "exact": cpu_exact(pid), "switches": context_switches(pid),
            "when": time.monotonic()}


def read_traces(path):
    """(event, wall ms, detail) for every trace line the program wrote."""
    events = []
    try:
        with open(path, "rb") as f:
            for raw in f:
                parts = raw.decode("latin-1").rstrip("\n").split(" ", 3)
                if len(parts) >= 3 and parts[0] == "vexo-trace":
                    events.append((parts[1], int(parts[2]), parts[3] if len(parts) > 3 else ""))
    except FileNotFoundError:
        pass
    return events


def wait_trace(path, event, timeout, after_ms=0):
    """The first trace line of that event; looks at least once, then until the timeout."""
    deadline = time.time() + timeout
    while True:
        for e in read_traces(path):
            if e[0] == event and e[1] >= after_ms:
                return e
        if time.time() >= deadline:
            return None
        time.sleep(0.005)


def percentile(values, p):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    index = min(len(ordered) - 1, max(0, int(round(p / 100 * (len(ordered) - 1)))))
    return ordered[index]


# --- the phases --------------------------------------------------------------------------------

# How long each phase measures: a full run, --quick for a check of the figures, --smoke for a
# run of every phase in about a minute that shows the benchmark still works (its figures mean
# little).
LENGTHS = {
    "full": {"engine_min_time": None, "starts": 21, "idle_settle": 10, "idle": 60, "clock": 600,
             "ring": 10.0, "ring_busy": 10.0, "ring_stalled": 5.0, "lead": 7,
             "huge": 120, "huge_bytes": 256 << 20, "minimised": 30,
             "minimised_warm": 35},
    "quick": {"engine_min_time": 0.05, "starts": 5, "idle_settle": 10, "idle": 15, "clock": 60,
              "ring": 10.0, "ring_busy": 4.0, "ring_stalled": 5.0, "lead": 7,
              "huge": 60, "huge_bytes": 256 << 20, "minimised": 30,
              "minimised_warm": 35},
    "smoke": {"engine_min_time": 0.01, "starts": 1, "idle_settle": 2, "idle": 2, "clock": 3,
              "ring": 1.0, "ring_busy": 1.0, "ring_stalled": 1.0, "lead": 6,
              "huge": 3, "huge_bytes": 1 << 20, "minimised": 3,
              "minimised_warm": 15},
}


def engine_phase(rig, length):
    log("engine benchmarks")
    out = os.path.join(rig.results, "engine_bench.json")
    args = [rig.tool("engine_bench"), f"--benchmark_out={out}", "--benchmark_out_format=json"]
    if length["engine_min_time"]:
        args.append(f"--benchmark_min_time={length['engine_min_time']}")
    else:
        # A shared machine disturbs single runs: the goals are judged on the median of three.
        args += ["--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"]
    console = subprocess.run(args, capture_output=True, text=True, env=dict(os.environ,
                             TMPDIR=rig.tmp))
    with open(os.path.join(rig.results, "engine_bench.txt"), "w") as f:
        f.write(console.stdout + console.stderr)
    # The per-size figures go to the log; the table takes the two with goals.
    print(console.stdout, file=sys.stderr, flush=True)
    if console.returncode != 0:
        raise RuntimeError("engine_bench failed:\n" + console.stderr)
    with open(out) as f:
        data = json.load(f)
    by_name = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "aggregate" or b.get("aggregate_name") == "median":
            by_name[b.get("run_name", b["name"])] = b

    def ms(name, kind):
        b = by_name[name]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        return b[kind] * scale

    # The scan is pure computation: its CPU time is the honest figure on a shared machine.
    scan = max(ms(f"BM_ScanAlarms/alarms:100000/match:{m}", "cpu_time") for m in (0, 1))
    # Loading and saving wait for the disk, so the user waits wall time.
    load_save = ms("BM_LoadSaveAlarmsFile/lines:1000000/real_time", "real_time")
    # One tick with nothing due, by the list it looks in; and what a hidden window works out
    # again when the list changes.
    tick_ns = {label: ms(f"BM_Tick/lines:{lines}/line_ends:{ends}", "cpu_time") * 1e6
               for label, lines, ends in TICK_LISTS}
    agenda_ms = {alarms: ms(f"BM_TickAgenda/alarms:{alarms}", "cpu_time") for alarms in (10, 100000)}
    return {"scan_100k_ms": scan, "load_save_1m_ms": load_save, "tick_ns": tick_ns,
            "agenda_ms": agenda_ms}


# (row label, lines, whether they are empty lines) of BM_Tick; the first is the yardstick.
TICK_LISTS = [("10 alarms", 10, 0), ("100,000 alarms", 100000, 0),
              ("1,000,000 alarms", 1000000, 0), ("256 MiB of line ends", 256 << 20, 1)]


def startup_phase(rig, runs):
    log(f"start to first window: {runs} starts of each, after one warm-up start each")
    ours = rig.ours_folder("start")
    folder = os.path.dirname(ours)
    programs = {"ours": (ours, OURS_TITLE), "baseline": (rig.tool("vexo-baseline"), BASELINE_TITLE)}
    times = {"ours": [], "baseline": []}
    cpu = {"ours": [], "baseline": []}
    for round_ in range(runs + 1):
        # Alternating which one goes first spreads any drift of the machine over both.
        order = ["ours", "baseline"] if round_ % 2 == 0 else ["baseline", "ours"]
        for name in order:
            rig.check_desktop()
            program, title = programs[name]
            Bench.reset_ours(folder)
            output = os.path.join(rig.results, f"start-{name}-{round_}.txt")
            helper = rig.start([rig.tool("vexo-mapwait"), "--min-size", "50", "--timeout", "30",
                                "--name", title, "--run", program], log=output)
            helper.wait(timeout=60)
            rig.stop(helper)
            with open(output) as f:
                text = f.read()
            match = re.search(r"map_ms ([0-9.]+) cpu_ms ([0-9.]+)", text)
            if helper.returncode != 0 or not match:
                raise RuntimeError(f"{name} did not map its window (status {helper.returncode})")
            if round_ > 0:
                times[name].append(float(match.group(1)))
                cpu[name].append(float(match.group(2)))
    return {name: {"median": statistics.median(times[name]), "all": times[name],
                   "cpu_median": statistics.median(cpu[name])} for name in times}


def idle_phase(rig, interval, settle=10):
    log(f"idle: both programs side by side, memory at 10 s, then CPU over {interval:.0f} s")
    # The bare window writes no trace; the program's line each second is the benchmark's own cost.
    ours = rig.start([rig.ours_folder("idle")], log=os.path.join(rig.results, "idle-ours.err"),
                     env=dict(rig.env, VEXO_NO_TRACE="1"))
    base = rig.start([rig.tool("vexo-baseline")],
                     log=os.path.join(rig.results, "idle-baseline.err"))
    procs = {"ours": ours, "baseline": base}
    try:
        rig.wait_window(OURS_TITLE, ours)
        rig.wait_window(BASELINE_TITLE, base)
        time.sleep(settle)
        rig.check_desktop()
        before = {n: usage(p.pid) for n, p in procs.items()}
        rss = {n: rss_mib(p.pid) for n, p in procs.items()}
        time.sleep(interval)
        after = {n: usage(p.pid) for n, p in procs.items()}
        for name, proc in procs.items():
            if proc.poll() is not None:
                raise RuntimeError(f"{name} ended while idle")
    finally:
        rig.stop(ours)
        rig.stop(base)
    result = {}
    for name in procs:
        span = after[name]["when"] - before[name]["when"]
        per_minute = 60.0 / span
        result[name] = {
            "rss_mib": rss[name],
            "cpu_s_per_min": (after[name]["ticks"] - before[name]["ticks"]) * per_minute,
            "cpu_exact_s_per_min": (after[name]["exact"] - before[name]["exact"]) * per_minute,
            "switches_per_min": (after[name]["switches"] - before[name]["switches"]) * per_minute,
            "interval_s": span,
        }
    return result


def second_named(text, wall_ms):
    """The epoch second whose local clock text is text, nearest to wall_ms; None if none near."""
    base = wall_ms // 1000
    for k in (0, -1, 1, -2, 2, -3, 3):
        if time.strftime("%H:%M:%S", time.localtime(base + k)) == text:
            return base + k
    return None



def keep_running(rig, ours, duration):
    """Lets the program run for duration seconds, checking once a second that it and the desktop
    are still there; returns the wall times of the start and the end."""
    start = time.time()
    deadline = start + duration
    while time.time() < deadline:
        time.sleep(min(1.0, max(0.0, deadline - time.time())))
        if ours.poll() is not None:
            raise RuntimeError("the program ended during the clock run")
        rig.check_desktop()
    return start, time.time()

def clock_phase(rig, duration):
    log(f"clock: tick trace over {duration:.0f} s with both cores kept busy")
    loads = [rig.start(["sha256sum", "/dev/zero"], preexec_fn=at_normal_priority)
             for _ in range(2)]
    trace = os.path.join(rig.results, "clock-trace.err")
    ours = None
    try:
        ours = rig.start([rig.ours_folder("clock")], log=trace)
        rig.wait_window(OURS_TITLE, ours)
        load_before = sum(cpu_ticks(p.pid) for p in loads)
        start, end = keep_running(rig, ours, duration)
        load_cores = (sum(cpu_ticks(p.pid) for p in loads) - load_before) / (end - start)
        time.sleep(1.5)  # the last second's tick is written before the program is closed
    finally:
        if ours:
            rig.stop(ours)
        for p in loads:
            rig.stop(p)

    first = int(start) + 2
    last = int(end) - 1
    counts = {s: 0 for s in range(first, last + 1)}
    lags = []
    unknown = 0
    for event, wall, detail in read_traces(trace):
        if event != "tick":
            continue
        second = second_named(detail, wall)
        if second is None:
            if first * 1000 <= wall <= (last + 1) * 1000:
                unknown += 1
            continue
        if second in counts:
            counts[second] += 1
            lags.append(wall - second * 1000)
    return {
        "seconds": len(counts),
        "skipped": sum(1 for c in counts.values() if c == 0),
        "twice": sum(c - 1 for c in counts.values() if c > 1),
        "unknown_texts": unknown,
        "lag_median": statistics.median(lags) if lags else float("nan"),
        "lag_p99": percentile(lags, 99),
        "lag_max": max(lags) if lags else float("nan"),
        "late": sum(1 for lag in lags if lag > 20),
        "load_cores": load_cores,
    }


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
    """One alarm in a fresh copy of the program, recorded from the null sink's monitor, ended by
    a click on the bell. busy: two busy loops at the lowest priority meanwhile. stall: the audio
    server is stopped (SIGSTOP) half a second into the ringing, and the program is ended with
    SIGTERM after the click."""
    desk = rig.desk
    server = desk.process(server)
    alarm = int(time.time()) + lead_s
    key = time.strftime("%H:%M:%S", time.localtime(alarm))
    trace = os.path.join(rig.results, f"{tag}-trace.err")
    wav = os.path.join(rig.results, f"{tag}.wav")
    env = dict(rig.env, PULSE_SERVER=f"unix:{desk.pulse_socket}")
    program = rig.ours_folder(tag, f"{key}=Bench alarm\r\n".encode())
    ours = rig.start([program], log=trace, env=env)
    recorder = watch = None
    result = {}
    try:
        rig.wait_window(OURS_TITLE, ours)
        # The recorder starts well before the tone: an idle null sink stalls the first writes.
        pause = alarm - 2.5 - time.time()
        if pause < 0.5:
            raise RuntimeError("the program took too long to start for the alarm set")
        time.sleep(pause)
        watch = SizeWatch(wav)
        watch.start()
        recorder = desk.start_recorder(wav)
        if busy:
            desk.start_busy_loops(2)
        start = wait_trace(trace, "ring-start", alarm + 5 - time.time())
        if not start:
            raise RuntimeError("the alarm did not ring")
        time.sleep(0.5)
        if not busy and not stall:
            with open(os.path.join(rig.results, f"{tag}-sinks.txt"), "w") as f:
                f.write(desk.run(["pactl", "list", "sinks"]).stdout)
        if stall:
            server.send_signal(signal.SIGSTOP)
        stalled_at = time.time()
        before, server_before = usage(ours.pid), usage(server.pid)
        threads_before = thread_cpu(ours.pid)
        time.sleep(ring_s)
        after, server_after = usage(ours.pid), usage(server.pid)
        threads_after = thread_cpu(ours.pid)
        span = after["when"] - before["when"]
        if ours.poll() is not None or wait_trace(trace, "ring-stop", 0):
            raise RuntimeError(f"the ringing ended before the click (status {ours.poll()})")
        pressed = desk.click_icon_timed()
        click = wait_trace(trace, "tray-click", 5)
        if not click:
            raise RuntimeError("a click on the icon was not taken")
        result["click_to_ack_ms"] = click[1] - pressed * 1000
        if stall:
            yellow = e2e.poll(lambda: desk.icon_colour() == "yellow", 5.0, interval=0.01)
            result["click_to_yellow_seen_ms"] = (time.time() - pressed) * 1000 if yellow else None
            terminated = time.time()
            ours.send_signal(signal.SIGTERM)
            ours.wait(timeout=15)
            result["term_to_exit_ms"] = (time.time() - terminated) * 1000
            folder = os.path.dirname(program)
            with open(os.path.join(folder, "Alarms.alm"), "rb") as f:
                alarms_saved = f.read() == f"{key}=Bench alarm\r\n".encode()
            with open(program + ".INI", "rb") as f:
                ini_saved = b"LastMessage=Vexo alarm" in f.read()
            result["files_saved"] = alarms_saved and ini_saved
            result["seconds_skipped"], result["seconds"] = skipped_seconds(
                trace, int(stalled_at) + 1, int(stalled_at + ring_s) - 1)
        stop = wait_trace(trace, "ring-stop", 5)
        time.sleep(1.0)
        recorder.stop()
        recorder = None
        watch.done.set()
        watch.join()
    finally:
        if watch:
            watch.done.set()
        if recorder:
            desk.end(recorder.process)
        for process in desk.processes("busy"):
            desk.end(process)
        if stall:
            server.send_signal(signal.SIGCONT)
        rig.stop(ours)

    # One line says that the ringing cannot be heard while the server is stopped.
    result["silent_lines"] = sum("the alarm cannot be heard" in line
                                 for line in open(trace, encoding="latin-1"))
    # The server ran out of the tone's samples: counted where it happens, by the stream's
    # underflow callback, from the start of the ringing to its stop.
    result["underflows"] = sum(1 for event, wall, _ in read_traces(trace)
                               if event == "tone-underflow" and wall >= start[1]
                               and (not stop or wall <= stop[1]))
    result["cpu_fraction"] = (after["exact"] - before["exact"]) / span
    result["threads"] = {f"{name} ({tid})": (cpu - threads_before.get(tid, (name, 0))[1]) / span
                         for tid, (name, cpu) in threads_after.items()}
    result["window_thread"] = result["threads"].get(
        f"{threads_after.get(str(ours.pid), ('', 0))[0]} ({ours.pid})", float("nan"))
    log(f"{tag}: CPU per thread: " + ", ".join(f"{k} {v * 100:.2f} %"
                                             for k, v in result["threads"].items()))
    result["server_cpu_fraction"] = (server_after["exact"] - server_before["exact"]) / span
    if stall:
        return result
    samples, data_offset = e2e.read_wav(wav)
    loud = [i for i, v in enumerate(samples) if abs(v) > SOUND_THRESHOLD]
    if not loud:
        raise RuntimeError("the recording holds no tone")
    onset, silence = loud[0], loud[-1] + 1
    gaps = [b - a - 1 for a, b in zip(loud, loud[1:]) if b - a - 1 > DROPOUT_SAMPLES]
    # Each growth of the file bounds when its last sample reached the recorder. Only growths
    # well inside the tone count: the null sink renders further ahead while no program plays
    # into it, which would shift the whole time base.
    anchors = [t - (size - data_offset) / 2 / e2e.RATE for t, size in watch.seen
               if onset + e2e.RATE // 20 <= (size - data_offset) // 2 <= silence]
    if not anchors:
        raise RuntimeError("the recording did not grow while the tone played")
    # The floor of the bounds: the 5th percentile rather than the minimum, which a moment of
    # shifted sink timing can pull down.
    origin = percentile(anchors, 5)  # wall time of sample 0 as rendered by the sink
    result.update({
        "alarm_to_sound_ms": (origin + onset / e2e.RATE) * 1000 - alarm * 1000,
        "click_to_silence_ms": (origin + silence / e2e.RATE) * 1000 - click[1],
        "ring_start_after_alarm_ms": start[1] - alarm * 1000,
        "longest_dropout_ms": max(gaps, default=0) / e2e.RATE * 1000,
        "dropout_samples": gaps,
        "dropouts": len(gaps),
        "tone_seconds": (silence - onset) / e2e.RATE,
        "calibration_spread_ms": (statistics.median(anchors) - origin) * 1000,
        "pitch_hz": e2e.rough_frequency(wav, onset / e2e.RATE + 0.5,
                                        max(0.1, (silence - onset) / e2e.RATE - 1.0)),
    })
    # A ring-stop detail such as "max-gap-us=1234 max-pass-us=567" gives, from inside, the
    # longest time between the starts of two event-processing passes and the longest pass.
    for name in ("gap", "pass"):
        match = re.search(rf"max-{name}-us=(\d+)", stop[2]) if stop else None
        result[f"longest_{name}_ms"] = int(match.group(1)) / 1000 if match else None
    match = re.search(r"passes=(\d+)", stop[2]) if stop else None
    result["passes_per_s"] = (int(match.group(1)) / (result["tone_seconds"] or 1)) if match else None
    return result


def skipped_seconds(trace, first, last):
    """How many wall-clock seconds from first to last no tick rendered, and how many there were."""
    seen = set()
    for event, wall, detail in read_traces(trace):
        if event == "tick":
            second = second_named(detail, wall)
            if second is not None:
                seen.add(second)
    seconds = range(first, last + 1)
    return sum(1 for s in seconds if s not in seen), len(seconds)


def write_line_ends(path, size):
    """An alarms file of size bytes, every one a line end: no alarm at all, as many lines as the
    file limit allows."""
    chunk = b"\n" * (1 << 20)
    with open(path, "wb") as f:
        left = size
        while left > 0:
            f.write(chunk[:min(left, len(chunk))])
            left -= len(chunk)


def timed_exit(proc, timeout=30):
    """Waits for the program to end; ms from now, or None if it did not end in time."""
    started = time.time()
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return (time.time() - started) * 1000


def huge_phase(rig, length):
    """A file of line ends as large as the limit allows: the clock with two busy loops beside
    it, then the end by TERM, then a start again and the end by the window's close."""
    size, duration = length["huge_bytes"], length["huge"]
    mib = size / (1 << 20)
    log(f"huge file: {mib:.0f} MiB of line ends, the clock over {duration:.0f} s beside two busy "
        "loops, then TERM and the window's close")
    program = rig.ours_folder("huge")
    folder = os.path.dirname(program)
    alarms = os.path.join(folder, "Alarms.alm")
    ini = program + ".INI"
    result = {"mib": mib}

    def saved():
        # The close and the exit after TERM purge the blank lines and save what is left: nothing.
        return os.path.getsize(alarms) == 0 and os.path.exists(ini)

    write_line_ends(alarms, size)
    trace = os.path.join(rig.results, "huge-trace.err")
    loads = [rig.start(["sh", "-c", "while :; do :; done"], preexec_fn=at_normal_priority)
             for _ in range(2)]
    ours = None
    try:
        started = time.time()
        ours = rig.start([program], log=trace)
        rig.wait_window(OURS_TITLE, ours, timeout=120)
        result["start_to_window_ms"] = (time.time() - started) * 1000
        start, end = keep_running(rig, ours, duration)
        time.sleep(1.5)  # the last second's tick is written before the loops end
        for p in loads:
            rig.stop(p)
        loads = []
        ours.send_signal(signal.SIGTERM)
        result["term_to_exit_ms"] = timed_exit(ours)
        result["term_saved"] = ours.returncode == 0 and saved()
    finally:
        for p in loads:
            rig.stop(p)
        if ours:
            rig.stop(ours)
    result["skipped"], result["seconds"] = skipped_seconds(trace, int(start) + 2, int(end) - 1)

    write_line_ends(alarms, size)
    os.remove(ini)
    ours = rig.start([program], log=os.path.join(rig.results, "huge-close.err"))
    try:
        window = rig.wait_window(OURS_TITLE, ours, timeout=120)
        time.sleep(1.0)
        closer = rig.start([rig.tool("vexo-xclose"), str(window)])
        result["close_to_exit_ms"] = timed_exit(ours)
        closer.wait(timeout=30)
        rig.stop(closer)
        result["close_saved"] = ours.returncode == 0 and saved()
    finally:
        rig.stop(ours)
    return result


def thread_usage(pid):
    """Per live thread, by thread id: (name, seconds on a CPU, voluntary plus involuntary
    switches)."""
    threads = {}
    for tid in task_ids(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                cpu = int(f.read().split()[0]) / 1e9
            switches = 0
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches",
                                        "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            continue
        threads[tid] = (name, cpu, switches)
    return threads


def thread_span(before, after):
    """What each thread alive at the end did since before (all of it for a thread born since),
    and the names of the threads that ended meanwhile, whose last figures are lost."""
    used = {f"{name} ({tid})": (cpu - before.get(tid, (name, 0, 0))[1],
                                switches - before.get(tid, (name, 0, 0))[2])
            for tid, (name, cpu, switches) in after.items()}
    ended = [f"{name} ({tid})" for tid, (name, _, _) in before.items() if tid not in after]
    return used, ended


def minimised_phase(rig, length):
    """The program minimised through a real window manager, with one alarm a few seconds after
    the measured span, beside the bare window shown: CPU and wakeups while nothing is due, then
    the alarm's ring against its second."""
    interval = length["minimised"]
    desk = rig.desk
    log(f"minimised: {interval:.0f} s hidden with nothing due, beside the bare window shown; "
        "then an alarm")
    # The span begins once Qt's pooled worker threads of the start have ended (they end after
    # 30 s without work), so that it shows the steady state; after it comes the readying of the
    # sound a second before the alarm.
    warm, after = length["minimised_warm"], 3
    desk.start_window_manager()
    base = ours = None
    try:
        alarm = int(time.time()) + warm + int(interval) + after
        begin = alarm - after - interval
        key = time.strftime("%H:%M:%S", time.localtime(alarm))
        program = rig.ours_folder("minimised", f"{key}=Bench alarm\r\n".encode())
        trace = os.path.join(rig.results, "minimised-trace.err")
        ours = rig.start([program], log=trace)
        base = rig.start([rig.tool("vexo-baseline")],
                         log=os.path.join(rig.results, "minimised-baseline.err"))
        # The window manager reparents both windows into frames of its own, which the map
        # waiter does not look into: the rig's probes find the windows themselves.
        main = e2e.wait_until(desk.main_window, 30, "the main window")
        e2e.wait_until(lambda: desk.run(["xdotool", "search", "--onlyvisible", "--name",
                                         f"^{BASELINE_TITLE}$"]).stdout.strip(), 30,
                       "the bare window")
        desk.xdotool("windowminimize", "--sync", str(main.id))
        e2e.wait_until(lambda: not desk.main_window(), 10, "the window to hide")
        if time.time() > begin - 1:
            raise RuntimeError("the program took too long to start and hide for the alarm set")
        time.sleep(begin - time.time())
        before = {n: thread_usage(p.pid) for n, p in (("ours", ours), ("baseline", base))}
        time.sleep(max(0.0, alarm - after - time.time()))
        ended_at = time.time()
        after_ = {n: thread_usage(p.pid) for n, p in (("ours", ours), ("baseline", base))}
        for name, proc in (("ours", ours), ("baseline", base)):
            if proc.poll() is not None:
                raise RuntimeError(f"{name} ended while minimised")
        start = wait_trace(trace, "ring-start", alarm + 5 - time.time(), after_ms=begin * 1000)
        if not start:
            raise RuntimeError("the alarm did not ring")
    finally:
        for proc in (ours, base):
            if proc:
                rig.stop(proc)
        desk.end(desk.process("openbox"))
    result = {"interval_s": ended_at - begin, "alarm_ms_into_second": start[1] - alarm * 1000,
              "warm_s": warm}
    for name in ("ours", "baseline"):
        used, ended = thread_span(before[name], after_[name])
        result[name] = {"cpu_s": sum(c for c, _ in used.values()),
                        "switches": sum(n for _, n in used.values()),
                        "threads": {k: n for k, (_, n) in used.items()}, "ended": ended}
    result["sleeps"] = [(wall, detail) for event, wall, detail in read_traces(trace)
                        if event == "sleep"]
    log("minimised: switches per thread: " + ", ".join(
        f"{k} {v}" for k, v in result["ours"]["threads"].items()))
    return result


def ringing_phase(rig, length):
    log("ringing: an alarm on a PulseAudio null sink, then with both cores busy at low priority, "
        "then with the server stopped mid-ring")
    desk = rig.desk
    desk.start_audio()
    try:
        lead = length["lead"]
        result = ring_once(rig, "ringing", ring_s=length["ring"], lead_s=lead)
        busy = ring_once(rig, "ringing-busy", ring_s=length["ring_busy"], busy=True, lead_s=lead)
        stalled = ring_once(rig, "ringing-stalled", ring_s=length["ring_stalled"], stall=True,
                            lead_s=lead)
    finally:
        desk.end(desk.process("pulseaudio"))
    result["sink_ahead_ms"] = sink_latency_ms(os.path.join(rig.results, "ringing-sinks.txt"))
    result["busy"] = busy
    result["stalled"] = stalled
    log("ringing on PipeWire (pipewire-pulse)")
    try:
        desk.start_pipewire()
        pipewire = ring_once(rig, "ringing-pipewire", ring_s=length["ring_busy"],
                             server="pipewire-pulse", lead_s=length["lead"])
        pipewire["sink_ahead_ms"] = sink_latency_ms(
            os.path.join(rig.results, "ringing-pipewire-sinks.txt"))
        result["pipewire"] = pipewire
    except Exception as e:  # PulseAudio's figures stand without PipeWire's
        result["pipewire_error"] = f"{type(e).__name__}: {e}"
        log(f"PipeWire: {e}")
    finally:
        for name in ("pipewire-pulse", "wireplumber", "pipewire"):
            process = desk.process(name)
            if process:
                desk.end(process)
    return result


# Rings per load in the fresh-server phase, and how long each rings.
FRESH_RINGS = {"full": 10, "quick": 10, "smoke": 1}
FRESH_RING_S = 4.0
# The recorder that tells whether a ring was heard at all starts this long after its moment: one
# started before would wake the idle sink, which is what the phase measures.
FRESH_RECORD_AFTER_S = 2.5
# Two CPUs for the loaded rings: the busy loops, the server and the player share them.
FRESH_CPUS = {0, 1}


def fresh_ring(rig, tag, player, load):
    """One ring on a fresh PulseAudio server at normal priority whose null sink nothing records
    or plays: the tone (vexo-tone-ring, readied half a second ahead as the program does) or pacat
    playing a sine file. load: eight busy loops, each in a session of its own, on the two CPUs
    the server and the player are held to. Returns whether a late recorder heard anything, and
    for the tone when the server played its first sample (from the stream's position at the
    server), in ms after the ring's moment."""
    desk = rig.desk
    server_started = time.time()
    desk.start_audio()
    server = desk.process("pulseaudio")
    busy, recorder = [], None
    try:
        if load:
            os.sched_setaffinity(server.pid, FRESH_CPUS)
            for _ in range(8):
                busy.append(rig.start(["taskset", "-c", ",".join(map(str, sorted(FRESH_CPUS))),
                                       "sh", "-c", "while :; do :; done"],
                                      preexec_fn=at_normal_priority))
        out = os.path.join(rig.results, f"{tag}.txt")
        env = desk.base_env()
        if player == "ours":
            args, moment_after = [rig.tool("vexo-tone-ring"), str(FRESH_RING_S)], 0.5
        else:
            args, moment_after = ["pacat", "--latency-msec=100",
                                  os.path.join(rig.results, "sine.wav")], 0.0
        started = time.time()
        proc = rig.start(args, log=out, env=env, preexec_fn=at_normal_priority)
        if load:
            os.sched_setaffinity(proc.pid, FRESH_CPUS)
        time.sleep(max(0.0, started + moment_after + FRESH_RECORD_AFTER_S - time.time()))
        wav = os.path.join(rig.results, f"{tag}.wav")
        recorder = desk.start_recorder(wav)
        proc.wait(timeout=60)
        time.sleep(0.3)
        rec = recorder.stop()
        recorder = None
        with open(out) as f:
            text = f.read()
        match = re.search(r"^first-played-ms ([0-9.]+)", text, re.MULTILINE)
        played = float(match.group(1)) if match else None
        return {"heard": rec.onset() is not None, "first_played_ms": played,
                # The idle null sink takes a new stream about 2 s after the server started,
                # whoever plays: pacat's tone comes as late.
                "after_server_ms": None if played is None else
                (started + moment_after - server_started) * 1000 + played}
    finally:
        if recorder:
            desk.end(recorder.process)
        for process in busy:
            rig.stop(process)
        desk.end(server)


def fresh_phase(rig, mode):
    log("fresh servers: rings on an idle PulseAudio server that nothing records, no load and "
        "eight busy loops on two CPUs; pacat beside")
    subprocess.run(["sox", "-n", "-r", str(e2e.RATE), "-c", "1", "-b", "16",
                    os.path.join(rig.results, "sine.wav"), "synth", str(FRESH_RING_S), "sine",
                    "700", "gain", "-6"], check=True, capture_output=True)
    result = {}
    for load in (False, True):
        for player in ("ours", "pacat"):
            rings = [fresh_ring(rig, f"fresh-{player}-{'load' if load else 'idle'}-{n}", player,
                                load) for n in range(FRESH_RINGS[mode])]
            result[f"{player}-{'load' if load else 'idle'}"] = rings
            log(f"{player}, {'load 8' if load else 'no load'}: " + ", ".join(
                ("heard" if ring["heard"] else "SILENT")
                + (f" {ring['first_played_ms']:.0f} ms" if ring["first_played_ms"] is not None
                   else "") for ring in rings))
    return result


def sink_latency_ms(path):
    """The null sink's configured latency: it renders up to this far ahead of playout."""
    with open(path) as f:
        match = re.search(r"Latency: \d+ usec, configured (\d+) usec", f.read())
    return int(match.group(1)) / 1000 if match else 0.0


# --- the table ---------------------------------------------------------------------------------

def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return {"date": datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z"),
            "nproc": os.cpu_count(), "cpu": model, "kernel": platform.release(),
            "load": " ".join(f"{x:.2f}" for x in os.getloadavg())}


def fmt(value, digits=1):
    if value is None:
        return "n/a"
    if isinstance(value, float) and value != value:
        return "n/a"
    if isinstance(value, int):
        return str(value)
    return f"{value:.{digits}f}"


def verdict(ok):
    if ok is None:
        return "-"
    return "met" if ok else "MISSED"


def build_rows(r):
    rows = []

    def add(figure, ours, baseline="", goal="", ok=None):
        rows.append((figure, ours, baseline, goal, verdict(ok)))

    def side(figure, key, unit_digits, factor_goal=None, judged=True):
        o, b = r["idle"]["ours"][key], r["idle"]["baseline"][key]
        ratio = o / b if b else float("nan")
        goal = f"{ratio:.2f}x" + (f" (goal <= {factor_goal}x)" if factor_goal else "")
        add(figure, fmt(o, unit_digits), fmt(b, unit_digits), goal,
            ratio <= factor_goal if factor_goal and judged else None)

    if "startup" in r:
        s = r["startup"]
        o, b = s["ours"]["median"], s["baseline"]["median"]
        add(f"Start to first window, median of {len(s['ours']['all'])} (ms)", fmt(o), fmt(b),
            f"{o / b:.2f}x (goal <= 1.1x, < 200 ms)", o <= 1.1 * b and o < 200)
        o, b = s["ours"]["cpu_median"], s["baseline"]["cpu_median"]
        add("CPU time until the window is mapped, median (ms)", fmt(o), fmt(b), f"{o / b:.2f}x")
    if "idle" in r:
        interval = r["idle"]["ours"]["interval_s"]
        side("Resident memory after 10 s (MiB)", "rss_mib", 1, 1.2)
        # utime+stime counts 10 ms ticks: a few ticks a minute cannot carry a verdict, so the
        # scheduler's nanosecond count judges.
        side(f"CPU s per idle minute, utime+stime ({interval:.0f} s)", "cpu_s_per_min", 3, 1.0,
             judged=False)
        side("CPU s per idle minute, scheduler ns", "cpu_exact_s_per_min", 4, 1.0)
        side("Context switches per idle minute", "switches_per_min", 0)
    if "clock" in r:
        c = r["clock"]
        add(f"Clock under load: seconds skipped (of {c['seconds']})", str(c["skipped"]), "",
            "goal 0", c["skipped"] == 0)
        add("Clock under load: seconds rendered twice", str(c["twice"]), "", "goal 0",
            c["twice"] == 0)
        add("Clock under load: tick lag median (ms)", fmt(c["lag_median"], 0), "", "")
        add("Clock under load: tick lag p99 (ms)", fmt(c["lag_p99"], 0), "", "")
        add("Clock under load: tick lag max (ms)", fmt(c["lag_max"], 0), "", "goal <= 20 ms",
            c["lag_max"] <= 20)
        add("Clock under load: ticks later than 20 ms", str(c["late"]), "", "goal 0",
            c["late"] == 0)
    if "ringing" in r:
        g = r["ringing"]
        add("Ringing: CPU, % of one core (10 s)", fmt(g["cpu_fraction"] * 100, 2), "",
            "goal < 1 %", g["cpu_fraction"] < 0.01)
        add("Ringing: the audio server's CPU meanwhile, %", fmt(g["server_cpu_fraction"] * 100, 2),
            "", "")
        threads = g.get("threads", {})
        if threads:
            window = g["window_thread"]
            sound = sum(v for k, v in threads.items() if k.startswith("vexo-sound"))
            add("Ringing: of which the window's thread, %", fmt(window * 100, 2), "", "")
            add("Ringing: of which the sound thread, %", fmt(sound * 100, 2), "", "")
        if g.get("passes_per_s") is not None:
            add("Ringing: event passes per second", fmt(g["passes_per_s"], 0), "", "")
        if g.get("longest_gap_ms") is not None:
            add("Ringing: longest wait between event passes (ms)", fmt(g["longest_gap_ms"]),
                "", "")
        add(f"Ringing: dropouts in the tone ({g['dropouts']}), longest (ms)",
            fmt(g["longest_dropout_ms"]), "", "goal none", g["dropouts"] == 0)
        b = g["busy"]
        add(f"Ringing, both cores busy at nice 19: dropouts ({b['dropouts']}), longest (ms)",
            fmt(b["longest_dropout_ms"]), "", "goal none", b["dropouts"] == 0)
        for label, figures in (("Ringing", g), ("Ringing, both cores busy at nice 19", b),
                               ("Ringing on PipeWire", g.get("pipewire"))):
            if figures and figures.get("underflows") is not None:
                add(f"{label}: server underflows (stream callback)", str(figures["underflows"]),
                    "", "goal 0", figures["underflows"] == 0)
        # The sink plays a sample up to its latency after rendering it: the goal is judged on
        # that upper bound.
        servers = [("PulseAudio", g)]
        if "pipewire" in g:
            servers.append(("PipeWire", g["pipewire"]))
        for figure, key in (("Alarm to sound (ms)", "alarm_to_sound_ms"),
                            ("Click to silence (ms)", "click_to_silence_ms")):
            for server, figures in servers:
                upper = figures[key] + figures["sink_ahead_ms"]
                add(f"{figure[:-5]}, {server} (ms)", f"{figures[key]:.1f} (<= {upper:.1f})", "",
                    "goal < 20 ms", upper < 20)
        if "pipewire" in g:
            p = g["pipewire"]
            tone = list(p["dropout_samples"])
            for n in recording_gaps(p):
                tone.remove(n)
            add(f"Ringing on PipeWire: dropouts in the tone ({len(tone)}), longest (ms)",
                fmt(max(tone, default=0) / e2e.RATE * 1000), "", "goal none", not tone)
            add("Ringing on PipeWire: CPU, % of one core", fmt(p["cpu_fraction"] * 100, 2), "",
                "goal < 1 %", p["cpu_fraction"] < 0.01)
        add("Tone pitch (Hz, sox)", fmt(g["pitch_hz"]), "", "700 set")
        t = g["stalled"]
        add(f"Server stopped mid-ring: clock seconds skipped (of {t['seconds']})",
            str(t["seconds_skipped"]), "", "goal 0", t["seconds_skipped"] == 0)
        add("Server stopped mid-ring: click to acknowledged (ms)", fmt(t["click_to_ack_ms"]), "",
            "goal < 100 ms", t["click_to_ack_ms"] < 100)
        add("Server stopped mid-ring: click to yellow bell seen (ms)",
            fmt(t["click_to_yellow_seen_ms"]), "", "screenshot poll", None)
        add("Server stopped mid-ring: TERM to exit, files saved (ms)",
            fmt(t["term_to_exit_ms"], 0) + ("" if t["files_saved"] else " NOT SAVED"), "",
            "goal < 1000 ms", t["term_to_exit_ms"] < 1000 and t["files_saved"])
        add("Server stopped mid-ring: 'cannot be heard' lines on stderr", str(t["silent_lines"]), "",
            "1", t["silent_lines"] == 1)
    if "fresh" in r:
        for load, label in (("idle", "no load"), ("load", "load 8 on two CPUs")):
            ours, pacat = r["fresh"][f"ours-{load}"], r["fresh"][f"pacat-{load}"]
            silent = sum(not ring["heard"] for ring in ours)
            add(f"Fresh idle server, {label}: silent rings (of {len(ours)}; pacat beside)",
                str(silent), str(sum(not ring["heard"] for ring in pacat)), "goal 0", silent == 0)
            times = sorted(ring["first_played_ms"] for ring in ours
                           if ring["first_played_ms"] is not None)
            add(f"Fresh idle server, {label}: second to first sample played, median / worst (ms)",
                f"{statistics.median(times):.0f} / {times[-1]:.0f}" if times else "none", "",
                f"{len(times)} of {len(ours)} played (server's position)", None)
            since = sorted(ring["after_server_ms"] for ring in ours
                           if ring["after_server_ms"] is not None)
            if since:
                add(f"Fresh idle server, {label}: server's start to first sample, median (ms)",
                    f"{statistics.median(since):.0f}", "", "the sink's idle start", None)
    if "engine" in r:
        e = r["engine"]
        add("Scan of 100,000 alarms, one tick (ms CPU)", fmt(e["scan_100k_ms"], 3), "",
            "goal < 2 ms", e["scan_100k_ms"] < 2)
        add("Load + save of 1,000,000 lines (ms wall)", fmt(e["load_save_1m_ms"], 0), "",
            "goal < 1000 ms", e["load_save_1m_ms"] < 1000)
        if "tick_ns" in e:
            # The tick looks the clock text up in an index of the keys: its cost may not grow
            # with the list.
            first = e["tick_ns"][TICK_LISTS[0][0]]
            for label, _, _ in TICK_LISTS:
                t = e["tick_ns"][label]
                add(f"Tick with nothing due, {label} (ns CPU)", fmt(t, 0), "",
                    f"{t / first:.2f}x of 10 alarms (goal <= 2x)", t <= 2 * first)
            first = e["agenda_ms"][10]
            for alarms in (10, 100000):
                t = e["agenda_ms"][alarms]
                add(f"Hidden window's plan of the day, {alarms:,} alarms (ms CPU)", fmt(t, 2), "",
                    f"{t / first:.2f}x of 10 alarms (goal <= 2x)", t <= 2 * first)
    if "huge" in r:
        h = r["huge"]
        add(f"{h['mib']:.0f} MiB of line ends, two busy loops: seconds skipped (of "
            f"{h['seconds']})", str(h["skipped"]), "", "goal 0", h["skipped"] == 0)
        for key, what, ok in (("term_to_exit_ms", "TERM to exit", "term_saved"),
                              ("close_to_exit_ms", "window close to exit", "close_saved")):
            t = h[key]
            add(f"{h['mib']:.0f} MiB of line ends: {what}, files saved (ms)",
                ("did not end" if t is None else fmt(t, 0)) + ("" if h[ok] else " NOT SAVED"),
                "", "goal < 1000 ms", t is not None and t < 1000 and h[ok])
    if "minimised" in r:
        m = r["minimised"]
        o, b = m["ours"]["cpu_s"], m["baseline"]["cpu_s"]
        ratio = o / b if b else float("nan")
        span = m["interval_s"]
        add(f"Minimised, nothing due: CPU s in {span:.0f} s, scheduler ns (baseline shown)",
            fmt(o, 4), fmt(b, 4), f"{ratio:.3f}x (goal <= 0.1x)", ratio <= 0.1)
        # The goal is for 30 s: a shorter span is judged pro rata.
        allowed = 6 * span / 30
        add(f"Minimised, nothing due: context switches in {span:.0f} s, all threads",
            str(m["ours"]["switches"]), str(m["baseline"]["switches"]),
            f"goal <= {allowed:.0f}", m["ours"]["switches"] <= allowed)
        t = m["alarm_ms_into_second"]
        add("Minimised: the alarm's ring, ms into its second", fmt(t, 0), "",
            "goal 0..999 (on its second)", 0 <= t < 1000)
    return rows


def render(r, mode):
    m = r["machine"]
    lines = [
        f"Vexo alarm benchmarks{'' if mode == 'full' else f' (--{mode})'}: {m['date']}",
        f"Machine: {m['nproc']} CPUs, {m['cpu']}, kernel {m['kernel']}; load average "
        f"{m['load']} at start, {m.get('load_end', '?')} at end",
        "A shared machine gives noisy figures: CPU time is reported where it is the honest "
        "measure, wall time only where the user waits for it.",
        "",
    ]
    header = ("Figure", "Ours", "Baseline", "Ratio / goal", "Result")
    rows = [header] + build_rows(r)
    widths = [max(len(row[i]) for row in rows) for i in range(5)]
    for n, row in enumerate(rows):
        cells = [row[0].ljust(widths[0])] + [row[i].rjust(widths[i]) for i in (1, 2)] + \
                [row[3].ljust(widths[3]), row[4]]
        lines.append("  ".join(cells).rstrip())
        if n == 0:
            lines.append("  ".join("-" * w for w in widths))
    notes = []
    if "clock" in r:
        c = r["clock"]
        notes.append(f"Clock: the two load generators got {c['load_cores']:.2f} cores; lag = trace "
                     "time minus the start of the second shown"
                     + (f"; {c['unknown_texts']} ticks showed no nearby second" if c["unknown_texts"]
                        else "") + ".")
    if "ringing" in r:
        g = r["ringing"]
        notes.append(f"Ringing: ring-start trace {g['ring_start_after_alarm_ms']:.0f} ms after the "
                     f"alarm second; {g['tone_seconds']:.1f} s of tone recorded. Sound times: "
                     "the recording is anchored to the wall clock by the earliest growth of the "
                     "file while the tone played (5th percentile: the moment the sink rendered "
                     f"it; median growth lag {g['calibration_spread_ms']:.1f} ms); the null sink "
                     f"renders up to its configured latency ({g['sink_ahead_ms']:.0f} ms) ahead of playout, hence "
                     "the upper bound in brackets. First sound "
                     f"{g['alarm_to_sound_ms'] - g['ring_start_after_alarm_ms']:.0f} ms after "
                     "ring-start.")
        notes.append("Ringing: the tone plays on a sound thread of its own; the ringing loop "
                     "waits for events (at most 100 ms a pass). Click to acknowledged = the "
                     "program's tray-click trace less the XTEST press; the yellow bell is seen "
                     "by polling screenshots, which adds their own time.")
        p = g.get("pipewire", {})
        if p.get("dropouts"):
            notes.append("PipeWire: the gaps in the recording are "
                         + ", ".join(str(n) for n in p["dropout_samples"]) + " samples long, "
                         f"with {p.get('underflows')} underflows reported by the stream; gaps "
                         f"of whole {PIPEWIRE_QUANTUM}-sample quanta also come when pacat plays "
                         "a plain file through this rig's PipeWire and parec records it, so "
                         "such a gap without an underflow is the rig's recording, not the tone "
                         "(" + (", ".join(str(n) for n in recording_gaps(p)) or "none") + ").")
        if "pipewire_error" in g:
            notes.append(f"PipeWire: not measured ({g['pipewire_error']}).")
    if "startup" in r:
        s = r["startup"]
        notes.append("Starts (ms, fork to MapNotify): ours "
                     + " ".join(f"{x:.0f}" for x in s["ours"]["all"]) + "; baseline "
                     + " ".join(f"{x:.0f}" for x in s["baseline"]["all"]) + "."
                     + (" The baseline itself misses 200 ms here." if s["baseline"]["median"] >= 200
                        else ""))
    if "minimised" in r:
        m = r["minimised"]
        notes.append(f"Minimised: hidden through openbox, the span from {m['warm_s']} s after the start; "
                     "switches per thread over it: "
                     + ", ".join(f"{k} {v}" for k, v in m["ours"]["threads"].items())
                     + (f"; ended meanwhile (not counted): {', '.join(m['ours']['ended'])}"
                        if m["ours"]["ended"] else "")
                     + ". The alarm is due 3 s after the span, so the program slept through "
                     "it.")
    if "idle" in r:
        notes.append("Idle: both programs run side by side on the same display; baseline = a Qt "
                     "window with one label and the same two precise timers (bench/baseline).")
    lines.append("")
    lines.extend(notes)
    for error in r.get("errors", []):
        lines.append(f"NOT COMPLETE: {error}")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--smoke", action="store_true",
                        help="every phase in about a minute: shows that the benchmark works")
    parser.add_argument("--only", help="comma-separated phases: engine,startup,idle,clock,huge,"
                        "minimised,ringing,fresh")
    args = parser.parse_args()
    phases = (args.only or "engine,startup,idle,clock,huge,minimised,ringing,fresh").split(",")

    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, on_signal)

    stamp = time.strftime("%Y%m%d-%H%M%S")
    results = os.path.join(os.path.abspath(args.build), "results", stamp)
    os.makedirs(results)
    rig = Bench(os.path.abspath(args.build), results)
    mode = "smoke" if args.smoke else "quick" if args.quick else "full"
    length = LENGTHS[mode]
    r = {"machine": machine(), "quick": mode != "full"}
    steps = [
        ("engine", lambda: engine_phase(rig, length)),
        ("desktop", rig.start_desktop),
        ("startup", lambda: startup_phase(rig, length["starts"])),
        ("idle", lambda: idle_phase(rig, length["idle"], length["idle_settle"])),
        ("clock", lambda: clock_phase(rig, length["clock"])),
        ("huge", lambda: huge_phase(rig, length)),
        ("minimised", lambda: minimised_phase(rig, length)),
        ("ringing", lambda: ringing_phase(rig, length)),
        ("fresh", lambda: fresh_phase(rig, mode)),
    ]
    needs_desktop = bool(set(phases) - {"engine", "fresh"})
    r["errors"] = []
    status = 0
    try:
        for name, step in steps:
            if name not in phases and not (name == "desktop" and needs_desktop):
                continue
            try:
                result = step()
            except Interrupted:
                raise
            except Exception as e:  # a failed phase leaves the others to be measured
                log(f"{name} failed: {e}")
                r["errors"].append(f"{name}: {type(e).__name__}: {e}")
                status = 1
                if name == "desktop":
                    break
                continue
            if name != "desktop":
                r[name] = result
    except Interrupted as e:
        log(f"interrupted ({e}); every process started here is ended")
        r["errors"].append(f"interrupted ({e})")
        status = 130
    finally:
        # A second Ctrl+C must not cut the cleaning up short.
        for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(s, signal.SIG_IGN)
        rig.close()
    if mode == "smoke" and "pipewire_error" in r.get("ringing", {}):
        # A full run's PulseAudio figures stand without PipeWire's; a smoke run shows that both
        # still work.
        r["errors"].append(f"ringing on PipeWire: {r['ringing']['pipewire_error']}")
        status = status or 1
    r["machine"]["load_end"] = " ".join(f"{x:.2f}" for x in os.getloadavg())
    with open(os.path.join(results, "results.json"), "w") as f:
        json.dump(r, f, indent=2)
    table = render(r, mode)
    with open(os.path.join(results, "table.txt"), "w") as f:
        f.write(table + "\n")
    print(table)
    log(f"raw figures, traces and the recording: {results}")
    return status


if __name__ == "__main__":
    sys.exit(main())
