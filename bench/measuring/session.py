# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The benchmark's own session: the build under measurement, where its results go, and the
end-to-end rig that starts and ends every process."""

import os
import re
import shutil
import signal
import sys
import time

import rig as e2e  # the end-to-end rig's processes and probes (tests/ on PYTHONPATH)

OURS_TITLE = "Vexo alarm"
BASELINE_TITLE = "vexo-baseline"


def log(message):
    print(f"[bench {time.strftime('%H:%M:%S')}] {message}", file=sys.stderr, flush=True)


class Interrupted(Exception):
    pass


def on_signal(signum, _frame):
    raise Interrupted(signal.Signals(signum).name)


def at_normal_priority():
    """Runs in a load generator before it starts: back to priority 0 if bench/run was niced."""
    try:
        os.setpriority(os.PRIO_PROCESS, 0, 0)
    except OSError:
        pass  # only a privileged user may raise the priority back to 0


class Bench:
    """The build under measurement, the results folder, and the end-to-end rig that starts,
    tracks and ends every process of the benchmark (its folder is the scratch folder)."""

    def __init__(self, build, results):
        self.build = build
        self.results = results
        self.desk = e2e.Rig("bench", program=os.path.join(build, "app", "vexo-alarm"))
        self.tmp = self.desk.root
        self.display = None
        self.env = None
        self._count = 0

    def start(self, args, log=None, env=None, **kwargs):
        """A process of the benchmark, its output in log (or in the scratch folder)."""
        self._count += 1
        return self.desk.spawn(f"bench-{self._count}", args, env=env or self.env, log=log,
                               **kwargs)

    def stop(self, proc):
        self.desk.end(proc)

    def close(self):
        self.desk.stop()

    # --- the desktop -----------------------------------------------------------------------

    def start_desktop(self):
        """The display and the tray host, started by the end-to-end rig: one definition of each
        process the project starts."""
        self.desk.desktop.start()
        self.env = dict(self.desk.base_env(), QT_QPA_PLATFORM="xcb")
        self.display = self.desk.desktop.display
        log(f"virtual display {self.display}")

    def check_desktop(self):
        for name in ("xvfb", "trayer"):
            process = self.desk.process(name)
            if process is None or process.poll() is not None:
                raise RuntimeError("the virtual display or the tray host has ended")

    # --- the programs ----------------------------------------------------------------------

    def tool(self, name):
        return os.path.join(self.build, "bench", name)

    def ours_folder(self, name, alarms=b""):
        """A folder of its own with a copy of the program, so that its files land there."""
        folder = os.path.join(self.tmp, name)
        os.makedirs(folder, exist_ok=True)
        program = os.path.join(folder, "vexo-alarm")
        if not os.path.exists(program):
            shutil.copy2(self.desk.exe, program)
        self.reset_ours(folder, alarms)
        return program

    @staticmethod
    def reset_ours(folder, alarms=b""):
        # An empty alarms file, or the program greets us with a modal box; no settings yet.
        with open(os.path.join(folder, "Alarms.alm"), "wb") as f:
            f.write(alarms)
        for name in os.listdir(folder):
            if name.endswith(".INI") or name.startswith("."):
                os.remove(os.path.join(folder, name))

    def wait_window(self, title, proc, timeout=30):
        """Waits until a top-level window with that title is mapped; returns its id."""
        self._count += 1
        output = os.path.join(self.tmp, f"mapwait-{self._count}.log")
        waiter = self.start([self.tool("vexo-mapwait"), "--min-size", "50", "--timeout",
                             str(timeout), "--name", title], log=output)
        try:
            while waiter.poll() is None:
                if proc.poll() is not None:
                    raise RuntimeError(f"{title}: the program ended before showing its window")
                time.sleep(0.02)
        finally:
            self.stop(waiter)
        with open(output) as f:
            text = f.read()
        match = re.search(r"^window (0x[0-9a-fA-F]+)", text, re.MULTILINE)
        if waiter.returncode != 0 or not match:
            raise RuntimeError(f"{title}: {text.strip()}")
        return int(match.group(1), 16)

    def keep_running(self, ours, duration):
        """Lets the program run for duration seconds, checking once a second that it and the
        desktop are still there; returns the wall times of the start and the end."""
        start = time.time()
        deadline = start + duration
        while time.time() < deadline:
            time.sleep(min(1.0, max(0.0, deadline - time.time())))
            if ours.poll() is not None:
                raise RuntimeError("the program ended during the clock run")
            self.check_desktop()
        return start, time.time()
