# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start to first window: fork to MapNotify, and the CPU spent until then, of the program and of
the bare Qt window, started in turns."""

import os
import re
import statistics

from .session import BASELINE_TITLE, OURS_TITLE, Bench, log


def measure(rig, runs):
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
            Bench.reset_ours(folder)
            map_ms, cpu_ms = start_once(rig, name, *programs[name], round_)
            if round_ > 0:
                times[name].append(map_ms)
                cpu[name].append(cpu_ms)
    return {name: {"median": statistics.median(times[name]), "all": times[name],
                   "cpu_median": statistics.median(cpu[name])} for name in times}


def start_once(rig, name, program, title, round_):
    """One start, timed by the map waiter that forks it: (ms to the map, CPU ms until then)."""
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
    return float(match.group(1)), float(match.group(2))
