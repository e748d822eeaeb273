# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The clock with both cores kept busy: each wall-clock second's tick from the trace, how many
were skipped or shown twice, and how late each came."""

import os
import statistics
import time

from .procfs import cpu_ticks
from .session import OURS_TITLE, at_normal_priority, log
from .traces import percentile, read_traces, second_named


def measure(rig, duration):
    log(f"clock: tick trace over {duration:.0f} s with both cores kept busy")
    loads = [rig.start(["sha256sum", "/dev/zero"], preexec_fn=at_normal_priority)
             for _ in range(2)]
    trace = os.path.join(rig.results, "clock-trace.err")
    ours = None
    try:
        ours = rig.start([rig.ours_folder("clock")], log=trace)
        rig.wait_window(OURS_TITLE, ours)
        load_before = sum(cpu_ticks(p.pid) for p in loads)
        start, end = rig.keep_running(ours, duration)
        load_cores = (sum(cpu_ticks(p.pid) for p in loads) - load_before) / (end - start)
        time.sleep(1.5)  # the last second's tick is written before the program is closed
    finally:
        if ours:
            rig.stop(ours)
        for p in loads:
            rig.stop(p)
    return dict(ticks(trace, int(start) + 2, int(end) - 1), load_cores=load_cores)


def ticks(trace, first, last):
    """The seconds from first to last as the trace's ticks showed them."""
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
    }
