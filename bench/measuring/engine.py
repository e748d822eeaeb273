# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The engine's hot paths, timed by Google Benchmark (engine_bench): the scan of a tick, the load
and save of a large file, a tick with nothing due by list size, the hidden window's plan."""

import json
import os
import subprocess
import sys

from .session import log

# (row label, lines, whether they are empty lines) of BM_Tick; the first is the yardstick.
TICK_LISTS = [("10 alarms", 10, 0), ("100,000 alarms", 100000, 0),
              ("1,000,000 alarms", 1000000, 0), ("256 MiB of line ends", 256 << 20, 1)]
AGENDA_ALARMS = (10, 100000)


def measure(rig, length):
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
        return figures(json.load(f))


def figures(data):
    """The table's figures from engine_bench's JSON output: of repeated runs, the medians."""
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
    agenda_ms = {alarms: ms(f"BM_TickAgenda/alarms:{alarms}", "cpu_time")
                 for alarms in AGENDA_ALARMS}
    return {"scan_100k_ms": scan, "load_save_1m_ms": load_save, "tick_ns": tick_ns,
            "agenda_ms": agenda_ms}
