# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The program minimised through a real window manager, with one alarm a few seconds after the
measured span, beside the bare window shown: CPU and wakeups while nothing is due, then the
alarm's ring against its second."""

import os
import time

import rig as e2e

from .procfs import thread_usage
from .session import BASELINE_TITLE, log
from .traces import read_traces, wait_trace

# The alarm is due this many seconds after the span: the readying of the sound a second before
# it falls outside.
AFTER_S = 3


def measure(rig, length):
    interval = length["minimised"]
    desk = rig.desk
    log(f"minimised: {interval:.0f} s hidden with nothing due, beside the bare window shown; "
        "then an alarm")
    # The span begins once Qt's pooled worker threads of the start have ended (they end after
    # 30 s without work), so that it shows the steady state.
    warm = length["minimised_warm"]
    desk.desktop.start_window_manager()
    procs = {}
    try:
        alarm = int(time.time()) + warm + int(interval) + AFTER_S
        begin = alarm - AFTER_S - interval
        key = time.strftime("%H:%M:%S", time.localtime(alarm))
        program = rig.ours_folder("minimised", f"{key}=Bench alarm\r\n".encode())
        trace = os.path.join(rig.results, "minimised-trace.err")
        procs["ours"] = rig.start([program], log=trace)
        procs["baseline"] = rig.start([rig.tool("vexo-baseline")],
                                      log=os.path.join(rig.results, "minimised-baseline.err"))
        hide(desk)
        if time.time() > begin - 1:
            raise RuntimeError("the program took too long to start and hide for the alarm set")
        time.sleep(begin - time.time())
        before = {n: thread_usage(p.pid) for n, p in procs.items()}
        time.sleep(max(0.0, alarm - AFTER_S - time.time()))
        ended_at = time.time()
        after = {n: thread_usage(p.pid) for n, p in procs.items()}
        for name, proc in procs.items():
            if proc.poll() is not None:
                raise RuntimeError(f"{name} ended while minimised")
        start = wait_trace(trace, "ring-start", alarm + 5 - time.time(), after_ms=begin * 1000)
        if not start:
            raise RuntimeError("the alarm did not ring")
    finally:
        for proc in procs.values():
            rig.stop(proc)
        desk.end(desk.process("openbox"))
    result = {"interval_s": ended_at - begin, "alarm_ms_into_second": start[1] - alarm * 1000,
              "warm_s": warm}
    for name in procs:
        result[name] = span_figures(before[name], after[name])
    result["sleeps"] = [(wall, detail) for event, wall, detail in read_traces(trace)
                        if event == "sleep"]
    log("minimised: switches per thread: " + ", ".join(
        f"{k} {v}" for k, v in result["ours"]["threads"].items()))
    return result


def hide(desk):
    """Minimises the program's window once both windows show."""
    # The window manager reparents both windows into frames of its own, which the map waiter
    # does not look into: the rig's probes find the windows themselves.
    main = e2e.wait_until(desk.screen.main_window, 30, "the main window")
    e2e.wait_until(lambda: desk.run(["xdotool", "search", "--onlyvisible", "--name",
                                     f"^{BASELINE_TITLE}$"]).stdout.strip(), 30,
                   "the bare window")
    desk.screen.xdotool("windowminimize", "--sync", str(main.id))
    e2e.wait_until(lambda: not desk.screen.main_window(), 10, "the window to hide")


def thread_span(before, after):
    """What each thread alive at the end did since before (all of it for a thread born since),
    and the names of the threads that ended meanwhile, whose last figures are lost."""
    used = {f"{name} ({tid})": (cpu - before.get(tid, (name, 0, 0))[1],
                                switches - before.get(tid, (name, 0, 0))[2])
            for tid, (name, cpu, switches) in after.items()}
    ended = [f"{name} ({tid})" for tid, (name, _, _) in before.items() if tid not in after]
    return used, ended


def span_figures(before, after):
    used, ended = thread_span(before, after)
    return {"cpu_s": sum(c for c, _ in used.values()),
            "switches": sum(n for _, n in used.values()),
            "threads": {k: n for k, (_, n) in used.items()}, "ended": ended}
