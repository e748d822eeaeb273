# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The command line: which phases run, for how long, in what order, and where the figures go."""

import argparse
import json
import os
import signal
import time

from . import clock, engine, fresh, huge, idle, minimised, report, ringing, startup
from .session import Bench, Interrupted, log, on_signal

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
PHASES = "engine,startup,idle,clock,huge,minimised,ringing,fresh"
# Phases that need no display and no tray host.
DESKLESS = {"engine", "fresh"}
SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def parse_args():
    parser = argparse.ArgumentParser(
        description="Measures the built program as a user runs it and prints one table of "
        "figures.")
    parser.add_argument("--build", required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--smoke", action="store_true",
                        help="every phase in about a minute: shows that the benchmark works")
    parser.add_argument("--only", help=f"comma-separated phases: {PHASES}")
    parser.add_argument("--doc", help="after a full run of every phase, the table is written "
                        "here as Markdown (bench/run: docs/measurements.md)")
    return parser.parse_args()


def steps(rig, mode):
    length = LENGTHS[mode]
    return [
        ("engine", lambda: engine.measure(rig, length)),
        ("desktop", rig.start_desktop),
        ("startup", lambda: startup.measure(rig, length["starts"])),
        ("idle", lambda: idle.measure(rig, length["idle"], length["idle_settle"])),
        ("clock", lambda: clock.measure(rig, length["clock"])),
        ("huge", lambda: huge.measure(rig, length)),
        ("minimised", lambda: minimised.measure(rig, length)),
        ("ringing", lambda: ringing.measure(rig, length)),
        ("fresh", lambda: fresh.measure(rig, mode)),
    ]


def run_phases(rig, mode, phases, r):
    """Runs the phases asked for into r; a failed phase leaves the others to be measured, but
    without a desktop none that needs one can run. Returns the exit status."""
    needs_desktop = bool(set(phases) - DESKLESS)
    status = 0
    for name, step in steps(rig, mode):
        if name not in phases and not (name == "desktop" and needs_desktop):
            continue
        try:
            result = step()
        except Interrupted:
            raise
        except Exception as e:  # reported in the table and the status, the run goes on
            log(f"{name} failed: {e}")
            r["errors"].append(f"{name}: {type(e).__name__}: {e}")
            status = 1
            if name == "desktop":
                break
            continue
        if name != "desktop":
            r[name] = result
    return status


def measure(rig, mode, phases, r):
    """run_phases, with every process started here ended whatever happens."""
    try:
        return run_phases(rig, mode, phases, r)
    except Interrupted as e:
        log(f"interrupted ({e}); every process started here is ended")
        r["errors"].append(f"interrupted ({e})")
        return 130
    finally:
        # A second Ctrl+C must not cut the cleaning up short.
        for s in SIGNALS:
            signal.signal(s, signal.SIG_IGN)
        rig.close()


def main():
    args = parse_args()
    phases = (args.only or PHASES).split(",")
    for s in SIGNALS:
        signal.signal(s, on_signal)
    results = os.path.join(os.path.abspath(args.build), "results", time.strftime("%Y%m%d-%H%M%S"))
    os.makedirs(results)
    rig = Bench(os.path.abspath(args.build), results)
    mode = "smoke" if args.smoke else "quick" if args.quick else "full"
    r = {"machine": report.machine(), "quick": mode != "full", "errors": []}
    status = measure(rig, mode, phases, r)
    if mode == "smoke" and "pipewire_error" in r.get("ringing", {}):
        # A full run's PulseAudio figures stand without PipeWire's; a smoke run shows that both
        # still work.
        r["errors"].append(f"ringing on PipeWire: {r['ringing']['pipewire_error']}")
        status = status or 1
    r["machine"]["load_end"] = " ".join(f"{x:.2f}" for x in os.getloadavg())
    with open(os.path.join(results, "results.json"), "w") as f:
        json.dump(r, f, indent=2)
    table = report.render(r, mode)
    with open(os.path.join(results, "table.txt"), "w") as f:
        f.write(table + "\n")
    print(table)
    # Every run writes the document beside its figures, so that the smoke run shows it can;
    # only a full run of every phase replaces the one the repository keeps.
    report.write_document(os.path.join(results, "measurements.md"), r, mode)
    if args.doc and mode == "full" and set(phases) == set(PHASES.split(",")):
        report.write_document(args.doc, r, mode)
        log(f"the table is in {args.doc}")
    log(f"raw figures, traces and the recording: {results}")
    return status
