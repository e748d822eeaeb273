# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The benchmark build's trace lines on stderr ("vexo-trace EVENT WALL_MS [DETAIL]"), the clock
seconds they show, and the percentile the phases judge them by."""

import time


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


def second_named(text, wall_ms):
    """The epoch second whose local clock text is text, nearest to wall_ms; None if none near."""
    base = wall_ms // 1000
    for k in (0, -1, 1, -2, 2, -3, 3):
        if time.strftime("%H:%M:%S", time.localtime(base + k)) == text:
            return base + k
    return None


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


def percentile(values, p):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    index = min(len(ordered) - 1, max(0, int(round(p / 100 * (len(ordered) - 1)))))
    return ordered[index]
