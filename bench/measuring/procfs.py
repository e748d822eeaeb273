# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""What /proc tells of a process and its threads: CPU time, context switches, memory.

A thread can end between the listing of a process's threads and the reading of its files: such a
thread is left out, and its last figures with it."""

import os
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")
_GONE = (FileNotFoundError, ProcessLookupError)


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


def _cpu_ns(pid, tid):
    with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
        return int(f.read().split()[0])


def _switches(pid, tid):
    total = 0
    with open(f"/proc/{pid}/task/{tid}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total


def _name(pid, tid):
    with open(f"/proc/{pid}/task/{tid}/comm") as f:
        return f.read().strip()


def _summed(pid, read):
    total = 0
    for tid in task_ids(pid):
        try:
            total += read(pid, tid)
        except _GONE:
            pass
    return total


def cpu_exact(pid):
    """Time on a CPU summed over the live threads, in seconds (nanosecond resolution)."""
    return _summed(pid, _cpu_ns) / 1e9


def context_switches(pid):
    """Voluntary plus involuntary switches summed over the live threads."""
    return _summed(pid, _switches)


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def usage(pid):
    return {"ticks": cpu_ticks(pid), "exact": cpu_exact(pid), "switches": context_switches(pid),
            "when": time.monotonic()}


def thread_cpu(pid):
    """Seconds on a CPU per live thread, by thread id: (name, seconds)."""
    threads = {}
    for tid in task_ids(pid):
        try:
            ns = _cpu_ns(pid, tid)
            name = _name(pid, tid)
        except _GONE:
            continue
        threads[tid] = (name, ns / 1e9)
    return threads


def thread_usage(pid):
    """Per live thread, by thread id: (name, seconds on a CPU, voluntary plus involuntary
    switches)."""
    threads = {}
    for tid in task_ids(pid):
        try:
            name = _name(pid, tid)
            cpu = _cpu_ns(pid, tid) / 1e9
            switches = _switches(pid, tid)
        except _GONE:
            continue
        threads[tid] = (name, cpu, switches)
    return threads
