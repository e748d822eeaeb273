# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A file of line ends as large as the limit allows: the clock beside two busy loops, the end by
TERM, then a start again and the end by the window's close."""

import os
import signal
import subprocess
import time

from .session import OURS_TITLE, at_normal_priority, log
from .traces import skipped_seconds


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


class HugeFile:
    """The program's folder with the huge file, and whether an end saved what it should."""

    def __init__(self, rig, size):
        self.program = rig.ours_folder("huge")
        self.alarms = os.path.join(os.path.dirname(self.program), "Alarms.alm")
        self.ini = self.program + ".INI"
        self.size = size

    def write(self):
        write_line_ends(self.alarms, self.size)

    def saved(self):
        # The close and the exit after TERM purge the blank lines and save what is left: nothing.
        return os.path.getsize(self.alarms) == 0 and os.path.exists(self.ini)


def measure(rig, length):
    size, duration = length["huge_bytes"], length["huge"]
    mib = size / (1 << 20)
    log(f"huge file: {mib:.0f} MiB of line ends, the clock over {duration:.0f} s beside two busy "
        "loops, then TERM and the window's close")
    files = HugeFile(rig, size)
    result = {"mib": mib}
    files.write()
    result.update(clock_then_term(rig, files, duration))
    files.write()
    os.remove(files.ini)
    result.update(close(rig, files))
    return result


def clock_then_term(rig, files, duration):
    result = {}
    trace = os.path.join(rig.results, "huge-trace.err")
    loads = [rig.start(["sh", "-c", "while :; do :; done"], preexec_fn=at_normal_priority)
             for _ in range(2)]
    ours = None
    try:
        started = time.time()
        ours = rig.start([files.program], log=trace)
        rig.wait_window(OURS_TITLE, ours, timeout=120)
        result["start_to_window_ms"] = (time.time() - started) * 1000
        start, end = rig.keep_running(ours, duration)
        time.sleep(1.5)  # the last second's tick is written before the loops end
        for p in loads:
            rig.stop(p)
        loads = []
        ours.send_signal(signal.SIGTERM)
        result["term_to_exit_ms"] = timed_exit(ours)
        result["term_saved"] = ours.returncode == 0 and files.saved()
    finally:
        for p in loads:
            rig.stop(p)
        if ours:
            rig.stop(ours)
    result["skipped"], result["seconds"] = skipped_seconds(trace, int(start) + 2, int(end) - 1)
    return result


def close(rig, files):
    result = {}
    ours = rig.start([files.program], log=os.path.join(rig.results, "huge-close.err"))
    try:
        window = rig.wait_window(OURS_TITLE, ours, timeout=120)
        time.sleep(1.0)
        closer = rig.start([rig.tool("vexo-xclose"), str(window)])
        result["close_to_exit_ms"] = timed_exit(ours)
        closer.wait(timeout=30)
        rig.stop(closer)
        result["close_saved"] = ours.returncode == 0 and files.saved()
    finally:
        rig.stop(ours)
    return result
