# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The table of a run: a row per figure with its goal and verdict, the notes that explain the
figures, the machine it ran on; printed as text, and written as docs/measurements.md after a
full run."""

import datetime
import os
import platform
import statistics
import textwrap

import rig as e2e

from . import table
from .engine import AGENDA_ALARMS, TICK_LISTS
from .ringing import PIPEWIRE_QUANTUM, recording_gaps

def debian_release():
    """"Debian 12.11 (bookworm)" from /etc/os-release and /etc/debian_version, or the system's
    own name where it is not Debian."""
    fields = {}
    try:
        with open("/etc/os-release") as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                fields[key] = value.strip('"')
    except FileNotFoundError:
        return "release unknown"
    if fields.get("ID") != "debian":
        return fields.get("PRETTY_NAME", "release unknown")
    try:
        with open("/etc/debian_version") as f:
            version = f.read().strip()
    except FileNotFoundError:
        version = fields.get("VERSION_ID", "")
    codename = fields.get("VERSION_CODENAME")
    return f"Debian {version}" + (f" ({codename})" if codename else "")


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return {"date": datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z"),
            "nproc": os.cpu_count(), "cpu": model, "kernel": platform.release(),
            "debian": debian_release(),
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


class Rows(list):
    """The table's rows: (figure, ours, baseline, ratio or goal, verdict)."""

    def add(self, figure, ours, baseline="", goal="", ok=None):
        self.append((figure, ours, baseline, goal, verdict(ok)))


# --- the rows, phase by phase ------------------------------------------------------------------

def startup_rows(t, s):
    o, b = s["ours"]["median"], s["baseline"]["median"]
    t.add(f"Start to first window, median of {len(s['ours']['all'])} (ms)", fmt(o), fmt(b),
          f"{o / b:.2f}x (goal <= 1.1x, < 200 ms)", o <= 1.1 * b and o < 200)
    o, b = s["ours"]["cpu_median"], s["baseline"]["cpu_median"]
    t.add("CPU time until the window is mapped, median (ms)", fmt(o), fmt(b), f"{o / b:.2f}x")


def idle_rows(t, idle):
    def side(figure, key, unit_digits, factor_goal=None, judged=True):
        o, b = idle["ours"][key], idle["baseline"][key]
        ratio = o / b if b else float("nan")
        goal = f"{ratio:.2f}x" + (f" (goal <= {factor_goal}x)" if factor_goal else "")
        t.add(figure, fmt(o, unit_digits), fmt(b, unit_digits), goal,
              ratio <= factor_goal if factor_goal and judged else None)

    interval = idle["ours"]["interval_s"]
    side("Resident memory after 10 s (MiB)", "rss_mib", 1, 1.2)
    # utime+stime counts 10 ms ticks: a few ticks a minute cannot carry a verdict, so the
    # scheduler's nanosecond count judges.
    side(f"CPU s per idle minute, utime+stime ({interval:.0f} s)", "cpu_s_per_min", 3, 1.0,
         judged=False)
    side("CPU s per idle minute, scheduler ns", "cpu_exact_s_per_min", 4, 1.0)
    side("Context switches per idle minute", "switches_per_min", 0)


def clock_rows(t, c):
    t.add(f"Clock under load: seconds skipped (of {c['seconds']})", str(c["skipped"]), "",
          "goal 0", c["skipped"] == 0)
    t.add("Clock under load: seconds rendered twice", str(c["twice"]), "", "goal 0",
          c["twice"] == 0)
    t.add("Clock under load: tick lag median (ms)", fmt(c["lag_median"], 0), "", "")
    t.add("Clock under load: tick lag p99 (ms)", fmt(c["lag_p99"], 0), "", "")
    t.add("Clock under load: tick lag max (ms)", fmt(c["lag_max"], 0), "", "goal <= 20 ms",
          c["lag_max"] <= 20)
    t.add("Clock under load: ticks later than 20 ms", str(c["late"]), "", "goal 0",
          c["late"] == 0)


def ringing_rows(t, g):
    ringing_cpu_rows(t, g)
    b = g["busy"]
    t.add(f"Ringing: dropouts in the tone ({g['dropouts']}), longest (ms)",
          fmt(g["longest_dropout_ms"]), "", "goal none", g["dropouts"] == 0)
    t.add(f"Ringing, both cores busy at nice 19: dropouts ({b['dropouts']}), longest (ms)",
          fmt(b["longest_dropout_ms"]), "", "goal none", b["dropouts"] == 0)
    for label, figures in (("Ringing", g), ("Ringing, both cores busy at nice 19", b),
                           ("Ringing on PipeWire", g.get("pipewire"))):
        if figures and figures.get("underflows") is not None:
            t.add(f"{label}: server underflows (stream callback)", str(figures["underflows"]),
                  "", "goal 0", figures["underflows"] == 0)
    sound_time_rows(t, g)
    if "pipewire" in g:
        pipewire_rows(t, g["pipewire"])
    t.add("Tone pitch (Hz, sox)", fmt(g["pitch_hz"]), "", "700 set")
    stalled_rows(t, g["stalled"])


def ringing_cpu_rows(t, g):
    t.add("Ringing: CPU, % of one core (10 s)", fmt(g["cpu_fraction"] * 100, 2), "",
          "goal < 1 %", g["cpu_fraction"] < 0.01)
    t.add("Ringing: the audio server's CPU meanwhile, %", fmt(g["server_cpu_fraction"] * 100, 2),
          "", "")
    threads = g.get("threads", {})
    if threads:
        window = g["window_thread"]
        sound = sum(v for k, v in threads.items() if k.startswith("vexo-sound"))
        t.add("Ringing: of which the window's thread, %", fmt(window * 100, 2), "", "")
        t.add("Ringing: of which the sound thread, %", fmt(sound * 100, 2), "", "")
    if g.get("passes_per_s") is not None:
        t.add("Ringing: event passes per second", fmt(g["passes_per_s"], 0), "", "")
    if g.get("longest_gap_ms") is not None:
        t.add("Ringing: longest wait between event passes (ms)", fmt(g["longest_gap_ms"]),
              "", "")


def sound_time_rows(t, g):
    # The sink plays a sample up to its latency after rendering it: the goal is judged on that
    # upper bound.
    servers = [("PulseAudio", g)]
    if "pipewire" in g:
        servers.append(("PipeWire", g["pipewire"]))
    for figure, key in (("Alarm to sound (ms)", "alarm_to_sound_ms"),
                        ("Click to silence (ms)", "click_to_silence_ms")):
        for server, figures in servers:
            upper = figures[key] + figures["sink_ahead_ms"]
            t.add(f"{figure[:-5]}, {server} (ms)", f"{figures[key]:.1f} (<= {upper:.1f})", "",
                  "goal < 20 ms", upper < 20)


def pipewire_rows(t, p):
    tone = list(p["dropout_samples"])
    for n in recording_gaps(p):
        tone.remove(n)
    t.add(f"Ringing on PipeWire: dropouts in the tone ({len(tone)}), longest (ms)",
          fmt(max(tone, default=0) / e2e.RATE * 1000), "", "goal none", not tone)
    t.add("Ringing on PipeWire: CPU, % of one core", fmt(p["cpu_fraction"] * 100, 2), "",
          "goal < 1 %", p["cpu_fraction"] < 0.01)


def stalled_rows(t, s):
    t.add(f"Server stopped mid-ring: clock seconds skipped (of {s['seconds']})",
          str(s["seconds_skipped"]), "", "goal 0", s["seconds_skipped"] == 0)
    t.add("Server stopped mid-ring: click to acknowledged (ms)", fmt(s["click_to_ack_ms"]), "",
          "goal < 100 ms", s["click_to_ack_ms"] < 100)
    t.add("Server stopped mid-ring: click to yellow bell seen (ms)",
          fmt(s["click_to_yellow_seen_ms"]), "", "screenshot poll", None)
    t.add("Server stopped mid-ring: TERM to exit, files saved (ms)",
          fmt(s["term_to_exit_ms"], 0) + ("" if s["files_saved"] else " NOT SAVED"), "",
          "goal < 1000 ms", s["term_to_exit_ms"] < 1000 and s["files_saved"])
    t.add("Server stopped mid-ring: 'cannot be heard' lines on stderr", str(s["silent_lines"]),
          "", "1", s["silent_lines"] == 1)


def fresh_rows(t, fresh):
    for load, label in (("idle", "no load"), ("load", "load 8 on two CPUs")):
        ours, pacat = fresh[f"ours-{load}"], fresh[f"pacat-{load}"]
        silent = sum(not ring["heard"] for ring in ours)
        t.add(f"Fresh idle server, {label}: silent rings (of {len(ours)}; pacat beside)",
              str(silent), str(sum(not ring["heard"] for ring in pacat)), "goal 0", silent == 0)
        times = sorted(ring["first_played_ms"] for ring in ours
                       if ring["first_played_ms"] is not None)
        t.add(f"Fresh idle server, {label}: second to first sample played, median / worst (ms)",
              f"{statistics.median(times):.0f} / {times[-1]:.0f}" if times else "none", "",
              f"{len(times)} of {len(ours)} played (server's position)", None)
        since = sorted(ring["after_server_ms"] for ring in ours
                       if ring["after_server_ms"] is not None)
        if since:
            t.add(f"Fresh idle server, {label}: server's start to first sample, median (ms)",
                  f"{statistics.median(since):.0f}", "", "the sink's idle start", None)


def engine_rows(t, e):
    t.add("Scan of 100,000 alarms, one tick (ms CPU)", fmt(e["scan_100k_ms"], 3), "",
          "goal < 2 ms", e["scan_100k_ms"] < 2)
    t.add("Load + save of 1,000,000 lines (ms wall)", fmt(e["load_save_1m_ms"], 0), "",
          "goal < 1000 ms", e["load_save_1m_ms"] < 1000)
    if "tick_ns" not in e:
        return
    # The tick looks the clock text up in an index of the keys: its cost may not grow with the
    # list.
    first = e["tick_ns"][TICK_LISTS[0][0]]
    for label, _, _ in TICK_LISTS:
        ns = e["tick_ns"][label]
        t.add(f"Tick with nothing due, {label} (ns CPU)", fmt(ns, 0), "",
              f"{ns / first:.2f}x of 10 alarms (goal <= 2x)", ns <= 2 * first)
    first = e["agenda_ms"][AGENDA_ALARMS[0]]
    for alarms in AGENDA_ALARMS:
        ms = e["agenda_ms"][alarms]
        t.add(f"Hidden window's plan of the day, {alarms:,} alarms (ms CPU)", fmt(ms, 2), "",
              f"{ms / first:.2f}x of 10 alarms (goal <= 2x)", ms <= 2 * first)


def huge_rows(t, h):
    t.add(f"{h['mib']:.0f} MiB of line ends, two busy loops: seconds skipped (of "
          f"{h['seconds']})", str(h["skipped"]), "", "goal 0", h["skipped"] == 0)
    for key, what, ok in (("term_to_exit_ms", "TERM to exit", "term_saved"),
                          ("close_to_exit_ms", "window close to exit", "close_saved")):
        ms = h[key]
        t.add(f"{h['mib']:.0f} MiB of line ends: {what}, files saved (ms)",
              ("did not end" if ms is None else fmt(ms, 0)) + ("" if h[ok] else " NOT SAVED"),
              "", "goal < 1000 ms", ms is not None and ms < 1000 and h[ok])


def minimised_rows(t, m):
    o, b = m["ours"]["cpu_s"], m["baseline"]["cpu_s"]
    ratio = o / b if b else float("nan")
    span = m["interval_s"]
    t.add(f"Minimised, nothing due: CPU s in {span:.0f} s, scheduler ns (baseline shown)",
          fmt(o, 4), fmt(b, 4), f"{ratio:.3f}x (goal <= 0.1x)", ratio <= 0.1)
    # The goal is for 30 s: a shorter span is judged pro rata.
    allowed = 6 * span / 30
    t.add(f"Minimised, nothing due: context switches in {span:.0f} s, all threads",
          str(m["ours"]["switches"]), str(m["baseline"]["switches"]),
          f"goal <= {allowed:.0f}", m["ours"]["switches"] <= allowed)
    ms = m["alarm_ms_into_second"]
    t.add("Minimised: the alarm's ring, ms into its second", fmt(ms, 0), "",
          "goal 0..999 (on its second)", 0 <= ms < 1000)


# The table's order of the phases, which is not the order they run in.
ROWS = [("startup", startup_rows), ("idle", idle_rows), ("clock", clock_rows),
        ("ringing", ringing_rows), ("fresh", fresh_rows), ("engine", engine_rows),
        ("huge", huge_rows), ("minimised", minimised_rows)]


def build_rows(r):
    rows = Rows()
    for phase, add_rows in ROWS:
        if phase in r:
            add_rows(rows, r[phase])
    return rows


# --- the notes under the table -----------------------------------------------------------------

def clock_notes(c):
    return [f"Clock: the two load generators got {c['load_cores']:.2f} cores; lag = trace time "
            "minus the start of the second shown"
            + (f"; {c['unknown_texts']} ticks showed no nearby second" if c["unknown_texts"]
               else "") + "."]


def ringing_notes(g):
    notes = [
        f"Ringing: ring-start trace {g['ring_start_after_alarm_ms']:.0f} ms after the alarm "
        f"second; {g['tone_seconds']:.1f} s of tone recorded. Sound times: the recording is "
        "anchored to the wall clock by the earliest growth of the file while the tone played "
        "(5th percentile: the moment the sink rendered it; median growth lag "
        f"{g['calibration_spread_ms']:.1f} ms); the null sink renders up to its configured "
        f"latency ({g['sink_ahead_ms']:.0f} ms) ahead of playout, hence the upper bound in "
        f"brackets. First sound {g['alarm_to_sound_ms'] - g['ring_start_after_alarm_ms']:.0f} ms "
        "after ring-start.",
        "Ringing: the tone plays on a sound thread of its own; the ringing loop waits for events "
        "(at most 100 ms a pass). Click to acknowledged = the program's tray-click trace less "
        "the XTEST press; the yellow bell is seen by polling screenshots, which adds their own "
        "time.",
    ]
    p = g.get("pipewire", {})
    if p.get("dropouts"):
        notes.append("PipeWire: the gaps in the recording are "
                     + ", ".join(str(n) for n in p["dropout_samples"]) + " samples long, "
                     f"with {p.get('underflows')} underflows reported by the stream; gaps of "
                     f"whole {PIPEWIRE_QUANTUM}-sample quanta also come when pacat plays a plain "
                     "file through this rig's PipeWire and parec records it, so such a gap "
                     "without an underflow is the rig's recording, not the tone ("
                     + (", ".join(str(n) for n in recording_gaps(p)) or "none") + ").")
    if "pipewire_error" in g:
        notes.append(f"PipeWire: not measured ({g['pipewire_error']}).")
    return notes


def startup_notes(s):
    return ["Starts (ms, fork to MapNotify): ours "
            + " ".join(f"{x:.0f}" for x in s["ours"]["all"]) + "; baseline "
            + " ".join(f"{x:.0f}" for x in s["baseline"]["all"]) + "."
            + (" The baseline itself misses 200 ms here." if s["baseline"]["median"] >= 200
               else "")]


def minimised_notes(m):
    return [f"Minimised: hidden through openbox, the span from {m['warm_s']} s after the start; "
            "switches per thread over it: "
            + ", ".join(f"{k} {v}" for k, v in m["ours"]["threads"].items())
            + (f"; ended meanwhile (not counted): {', '.join(m['ours']['ended'])}"
               if m["ours"]["ended"] else "")
            + ". The alarm is due 3 s after the span, so the program slept through it."]


def idle_notes(_idle):
    return ["Idle: both programs run side by side on the same display; baseline = a Qt window "
            "with one label and the same two precise timers (bench/baseline)."]


NOTES = [("clock", clock_notes), ("ringing", ringing_notes), ("startup", startup_notes),
         ("minimised", minimised_notes), ("idle", idle_notes)]


def build_notes(r):
    notes = []
    for phase, phase_notes in NOTES:
        if phase in r:
            notes += phase_notes(r[phase])
    return notes


# --- the table as printed ----------------------------------------------------------------------

def title(mode, date):
    return f"Vexo alarm benchmarks{'' if mode == 'full' else f' (--{mode})'}: {date}"


def render(r, mode):
    m = r["machine"]
    lines = [
        title(mode, m["date"]),
        f"Machine: {m['nproc']} CPUs, {m['cpu']}, kernel {m['kernel']}; load average "
        f"{m['load']} at start, {m.get('load_end', '?')} at end",
        "A shared machine gives noisy figures: CPU time is reported where it is the honest "
        "measure, wall time only where the user waits for it.",
        "",
    ]
    lines += table.lines(build_rows(r))
    lines.append("")
    lines.extend(build_notes(r))
    for error in r.get("errors", []):
        lines.append(f"NOT COMPLETE: {error}")
    return "\n".join(lines)


# --- docs/measurements.md ----------------------------------------------------------------------

WIDTH = 100

READING = """\
*Ours* is the program; *Baseline* is a bare Qt window with one label and the same two timers
(`bench/baseline`), measured beside it. *Ratio / goal* is ours against the baseline, or the goal
the figure is judged by; *Result* is met or MISSED, and `-` for a figure shown to explain the
others. A shared machine gives noisy figures: CPU time is reported where it is the honest
measure, wall time only where the user waits for it.

The goals:

- Start: the first window within 1.1x of the bare window's time, and under 200 ms.
- Idle: resident memory within 1.2x of the bare window's, CPU time no more than its.
- Clock with both cores busy: every second shown once, none more than 20 ms late.
- Ringing: under 1 % of one core; no dropout or server underflow in the tone, also with both
  cores busy at low priority; sound within 20 ms of the alarm's second and silence within 20 ms
  of the click, on PulseAudio and on PipeWire.
- Server stopped mid-ring: no clock second skipped, the click taken within 100 ms, TERM ends the
  program within a second with its files saved, and one line on stderr says the alarm cannot be
  heard.
- Fresh idle server: no silent ring.
- Engine: a scan of 100,000 alarms under 2 ms, load and save of 1,000,000 lines under a second,
  and a tick with nothing due or the hidden window's plan of the day at most 2x its cost for 10
  alarms, however long the list.
- Huge file of line ends: no second skipped beside two busy loops; TERM and the window's close
  each end the program within a second with its files saved.
- Minimised for 30 s with nothing due: at most 0.1x the bare window's CPU time and 6 context
  switches, and the alarm after it rings on its second."""


def bullet(text):
    return textwrap.wrap(text, WIDTH, initial_indent="- ", subsequent_indent="  ")


def document(m, rows, notes, errors=(), mode="full"):
    """docs/measurements.md for the run on machine m: its table, what the table means, and the
    notes."""
    lines = [
        "<!-- SPDX-FileCopyrightText: 2027 The Vexo alarm developers -->",
        "<!-- SPDX-License-Identifier: GPL-3.0-or-later -->",
        "# Measurements",
        "",
        "The latest full run of `bench/run`, which writes this file; git keeps the runs before "
        "it.",
        "",
        *bullet(f"Run: {m['date']}" + ("" if mode == "full" else f" (--{mode})")),
        *bullet(f"Machine: {m['nproc']} CPUs, {m['cpu']}, kernel {m['kernel']}, "
                f"{m.get('debian', 'Debian release not recorded')}"),
        *bullet(f"Load average: {m['load']} at start, {m.get('load_end', '?')} at end"),
        "",
        READING,
        "",
        "```",
        *table.wrapped_lines(rows, WIDTH),
        "```",
        "",
    ]
    for note in list(notes) + [f"NOT COMPLETE: {error}" for error in errors]:
        lines += textwrap.wrap(note, WIDTH) + [""]
    return "\n".join(lines)


def write_document(path, r, mode):
    """Replaces the file at path with the run's document; a run cut short leaves the old one."""
    text = document(r["machine"], build_rows(r), build_notes(r), r.get("errors", []), mode)
    partial = path + ".new"
    with open(partial, "w") as f:
        f.write(text)
    os.replace(partial, path)
