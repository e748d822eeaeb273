# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The processes the rig starts: each in a session of its own with its output in a log file,
tracked by its PID, ended by its PID; and the orphans they leave (a bus's services, daemons that
fork), which this process inherits as their subreaper and ends as well."""

import ctypes
import select
import os
import signal
import subprocess
import time

_subreaper = False
# The PIDs that a live rig started and still tracks: never taken for orphans.
_tracked = set()


def become_subreaper():
    """Makes this process the one that inherits the orphans of the processes it starts, so that
    end_orphans() finds and ends them too."""
    global _subreaper
    if not _subreaper:
        libc = ctypes.CDLL(None, use_errno=True)
        PR_SET_CHILD_SUBREAPER = 36
        if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")
        _subreaper = True


def children(pid):
    """The live children of a process, as (PID, name, state)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as file:
                stat = file.read()
        except OSError:
            continue
        # The name in brackets may hold spaces; the parent's PID is the second field after it.
        fields = stat[stat.rfind(")") + 2:].split()
        if int(fields[1]) == pid:
            found.append((int(entry), stat[stat.find("(") + 1:stat.rfind(")")], fields[0]))
    return found


def orphans():
    """The live processes that the rig's processes left behind (this process's children now,
    started by none of the rig's calls), as (PID, name)."""
    if not _subreaper:
        return []
    return [(pid, name) for pid, name, state in children(os.getpid())
            if pid not in _tracked and state != "Z"]


def end_orphans():
    """Ends the processes that the rig's processes left behind (they are this process's children
    now), each by its PID, and reaps them. Returns those that would not end."""
    left = []
    if not _subreaper:
        return left
    orphans = [(pid, name) for pid, name, state in children(os.getpid())
               if pid not in _tracked]
    for pid, name in orphans:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    for pid, name in orphans:
        deadline = time.monotonic() + 15
        while True:
            try:
                done, _ = os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                break
            if done:
                break
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                try:
                    os.waitpid(pid, 0)
                except ChildProcessError:
                    pass
                left.append(f"{name} ({pid}, killed)")
                break
            time.sleep(0.02)
    return left


def terminate(process, grace=15):
    """Ends one process (SIGTERM, then SIGKILL after grace seconds) and stops tracking it; False
    when it would not end even then."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
            try:
                process.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                return False
    _tracked.discard(process.pid)
    return True


class Processes:
    """The processes of one rig, in start order, with their logs in its folder: the base of
    Rig, which gives `root`, `user` and `base_env()`."""

    def __init__(self):
        self._processes = []  # (name, Popen), in start order

    def spawn(self, name, argv, env=None, log=None, **kwargs):
        """Starts a process with its output in <name>.log under the rig's folder (or the file
        log names), as the rig's session user when there is one, and tracks it until stop()."""
        become_subreaper()
        if self.user:
            kwargs.update(user=self.user[1], group=self.user[2], extra_groups=[])
        # A session of its own, so that a Ctrl+C meant for ctest reaches the rig, not each child.
        with open(log or os.path.join(self.root, f"{name}.log"), "ab") as output:
            process = subprocess.Popen(argv, env=env, start_new_session=True,
                                       stdin=subprocess.DEVNULL, stdout=output,
                                       stderr=subprocess.STDOUT, **kwargs)
        self._processes.append((name, process))
        _tracked.add(process.pid)
        return process

    def spawn_until_ready(self, name, argv, env, timeout=30):
        """Starts a process that writes one line to a file descriptor once it serves (Xvfb's
        display number, dbus-daemon's address), with {fd} in argv standing for that descriptor,
        and returns that line."""
        read_end, write_end = os.pipe()
        try:
            process = self.spawn(name, [arg.replace("{fd}", str(write_end)) for arg in argv],
                                 env=env, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        line = b""
        deadline = time.monotonic() + timeout
        try:
            # The line comes when it comes: a wait on the pipe, not a poll.
            while not line.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    break
                chunk = os.read(read_end, 256)
                if not chunk:
                    break
                line += chunk
        finally:
            os.close(read_end)
        if not line.endswith(b"\n"):
            state = ("still running" if process.poll() is None
                     else f"ended with status {process.returncode}")
            raise AssertionError(f"{name} did not start within {timeout} s ({state}):\n"
                                 f"{self.log(name)}")
        return line.strip().decode()

    def process(self, name):
        """The newest process of that name that the rig started, or None."""
        found = [process for each, process in self._processes if each == name]
        return found[-1] if found else None

    def processes(self, name):
        """Every live process of that name that the rig started, oldest first."""
        return [process for each, process in self._processes if each == name]

    def end(self, process):
        """Ends one process the rig started (SIGTERM, then SIGKILL) and forgets it."""
        if not terminate(process):
            raise AssertionError(f"process {process.pid} would not end")
        self._processes = [(n, p) for n, p in self._processes if p is not process]

    def end_all(self):
        """Ends every process started here, newest first, then whatever they started in turn;
        returns those that would not end."""
        left = []
        for name, process in reversed(self._processes):
            if not terminate(process):
                left.append(f"{name} ({process.pid})")
        self._processes.clear()
        return left + end_orphans()

    def start_busy_loops(self, count=2):
        """Busy loops at the lowest priority, enough to keep every core busy: a user's
        background work that must not starve the program."""
        for _ in range(count):
            self.spawn("busy", ["nice", "-n", "19", "sh", "-c", "while :; do :; done"],
                       env=self.base_env())

    def log(self, name):
        """What a process of that name wrote so far."""
        try:
            with open(os.path.join(self.root, f"{name}.log"), "rb") as log:
                return log.read().decode(errors="replace")
        except FileNotFoundError:
            return ""
