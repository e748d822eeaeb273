# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""At rest: the program and the bare Qt window side by side, memory after they settle, then CPU
and context switches over a span."""

import os
import time

from .procfs import rss_mib, usage
from .session import BASELINE_TITLE, OURS_TITLE, log


def measure(rig, interval, settle=10):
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
    return {name: per_minute(before[name], after[name], rss[name]) for name in procs}


def per_minute(before, after, rss):
    span = after["when"] - before["when"]
    scale = 60.0 / span
    return {
        "rss_mib": rss,
        "cpu_s_per_min": (after["ticks"] - before["ticks"]) * scale,
        "cpu_exact_s_per_min": (after["exact"] - before["exact"]) * scale,
        "switches_per_min": (after["switches"] - before["switches"]) * scale,
        "interval_s": span,
    }
