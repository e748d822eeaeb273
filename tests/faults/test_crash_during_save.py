#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A crash in the middle of the close: the program is asked to close (SIGTERM) and killed with
SIGKILL a random moment later, 200 times over, with a 50,000-line alarms file. Whenever it dies,
each of its two files must hold either what it held before the close or what the close meant to
write, complete: never a truncated or half-old, half-new file. Temporaries that a kill leaves
beside them are counted, and must never be taken for the files by a later start.

The close changes both files: the old alarms file has lines with empty messages and blank lines
that the close purges, and the old settings file spells every value so that its save writes it
differently (0x28 is written back as 40, a tone of 5000 as 2000, and so on).

Run: test_crash_during_save.py --binary <vexo-alarm> --xclose <xclose>
Set VEXO_FAULT_SEED to repeat the kill moments of an earlier run.
"""

import collections
import os
import random
import signal
import statistics
import time
import unittest

import faults
from faults import (PREFIX, Rig, alarm_lines, file_bytes, ini_states, kill, purged, say,
                    settings, start_program, temporaries, wait_exit, wait_main_window)

RUNS = 200
LINES = 50_000
MEASURE_RUNS = 3

OLD_SETTINGS = settings(message=b"2", top=b"0x28", left=b"$32", tone=b"5000",
                        last=PREFIX + b"Earlier   ")
NEW_SETTINGS = settings(message=b"1", top=b"40", left=b"50", tone=b"2000",
                        last=PREFIX + b"Earlier")


def sleep_until(moment):
    while True:
        left = moment - time.monotonic()
        if left <= 0:
            return
        time.sleep(left)


def file_stamp(path):
    try:
        st = os.stat(path)
        return st.st_ino, st.st_mtime_ns
    except FileNotFoundError:
        return None


def stamps(folder, names):
    return {n: (os.stat(os.path.join(folder, n)).st_size,
                os.stat(os.path.join(folder, n)).st_mtime_ns) for n in names}


class CrashDuringSave(unittest.TestCase):
    def test_kill_at_random_moments_of_the_close(self):
        seed = int(os.environ.get("VEXO_FAULT_SEED") or int.from_bytes(os.urandom(4), "big"))
        say(f"seed {seed} (VEXO_FAULT_SEED={seed} repeats these kill moments)")
        rng = random.Random(seed)
        lines = alarm_lines(LINES)
        old_alarms, new_alarms = file_bytes(lines), file_bytes(purged(lines))
        ini_by_state = ini_states(OLD_SETTINGS, NEW_SETTINGS)
        old_ini, new_ini = ini_by_state[0], ini_by_state[-1]
        self.assertNotEqual(old_alarms, new_alarms)
        began = time.monotonic()

        with Rig("crash") as r:
            r.desktop.start()

            def fresh_start():
                r.write_alarms(old_alarms)
                r.write_ini(old_ini)
                process = start_program(r, "program", leaks=False)
                wait_main_window(r, process)
                return process

            # How long the close takes, from the request to the end of the process, and when
            # within it each file is replaced (seen as a new inode in place).
            lengths = []
            for _ in range(MEASURE_RUNS):
                process = fresh_start()
                alarms_before, ini_stamp = file_stamp(r.alarms_path), file_stamp(r.ini_path)
                alarms_at = ini_at = None
                sent = time.monotonic()
                process.send_signal(signal.SIGTERM)
                while process.poll() is None:
                    now = time.monotonic() - sent
                    if alarms_at is None and file_stamp(r.alarms_path) != alarms_before:
                        alarms_at = now
                    stamp = file_stamp(r.ini_path)
                    if stamp != ini_stamp:
                        ini_stamp, ini_at = stamp, now
                    if now > 30:
                        raise AssertionError(f"no exit 30 s after SIGTERM\n{r.log('program')}")
                    time.sleep(0.0005)
                lengths.append(time.monotonic() - sent)
                self.assertEqual(process.returncode, 0, r.log("program"))
                self.assertEqual(r.read(r.alarms_path), new_alarms, "a full close")
                self.assertEqual(r.read(r.ini_path), new_ini, "a full close")
                self.assertEqual(temporaries(r.folder), [], "temporaries after a full close")
                say(f"close sequence: alarms file replaced at {fmt(alarms_at)}, settings file "
                    f"last replaced at {fmt(ini_at)}, process gone at {lengths[-1] * 1000:.0f} ms")
            close_length = statistics.median(lengths)
            say(f"kill moments spread over 0..{close_length * 1000:.0f} ms after SIGTERM")

            outcomes = collections.Counter()
            problems = []
            exited_first = 0
            for run in range(RUNS):
                before = set(temporaries(r.folder))
                process = fresh_start()
                delay = rng.uniform(0.0, close_length)
                sent = time.monotonic()
                process.send_signal(signal.SIGTERM)
                sleep_until(sent + delay)
                ended_by_itself = process.poll() is not None
                kill(process)
                where = f"run {run}, killed {delay * 1000:.1f} ms after SIGTERM"

                alarms = r.read(r.alarms_path)
                settings_file = r.read(r.ini_path)
                alarms_state = ("old" if alarms == old_alarms
                                else "new" if alarms == new_alarms else None)
                ini_state = (ini_by_state.index(settings_file)
                             if settings_file in ini_by_state else None)
                outcomes[(alarms_state, ini_state)] += 1
                if alarms_state is None:
                    problems.append(f"{where}: alarms file neither old nor new: "
                                    f"{describe(alarms, old_alarms, new_alarms)}")
                if ini_state is None:
                    problems.append(f"{where}: settings file neither old nor new nor any step "
                                    f"between: {settings_file!r}")
                elif 0 < ini_state < len(ini_by_state) - 1:
                    problems.append(f"{where}: settings file half saved, the first {ini_state} "
                                    f"of its 5 keys new and the others old")
                if ini_state and alarms_state == "old":
                    problems.append(f"{where}: settings saved although the alarms file was not")
                new_temporaries = sorted(set(temporaries(r.folder)) - before)
                if ended_by_itself:
                    exited_first += 1
                    if process.returncode != 0:
                        problems.append(f"{where}: ended by itself with exit code "
                                        f"{process.returncode}")
                    if new_temporaries:
                        problems.append(f"{where}: ended by itself and left {new_temporaries}")

            stale = temporaries(r.folder)
            say(f"{RUNS} kills in {time.monotonic() - began:.0f} s; {exited_first} came after "
                f"the program had ended by itself")
            for (alarms_state, ini_state), count in sorted(outcomes.items(), key=str):
                say(f"  alarms file {alarms_state or 'CORRUPT'}, settings file "
                    f"{ini_name(ini_state)}: {count}")
            say(f"stale temporaries left by kills: {len(stale)} "
                f"({sum(n.startswith('.Alarms') for n in stale)} of the alarms file, "
                f"{sum(n.startswith('.vexo') for n in stale)} of the settings file)")

            # The leftovers are never read as the files, and a later close does not trip over
            # them.
            left = stamps(r.folder, stale)
            process = fresh_start()
            process.send_signal(signal.SIGTERM)
            self.assertEqual(wait_exit(process, 30, r.log("program")), 0, r.log("program"))
            self.assertEqual(r.read(r.alarms_path), new_alarms,
                             "the close after the kills, with the stale temporaries about")
            self.assertEqual(r.read(r.ini_path), new_ini,
                             "the close after the kills, with the stale temporaries about")
            # It may remove those a crash left (unlocked and some seconds old), never make or
            # change one.
            after = stamps(r.folder, temporaries(r.folder))
            self.assertLessEqual(set(after), set(left), "a clean close created temporaries")
            self.assertEqual({name: left[name] for name in after}, after,
                             "a clean close changed temporaries")

            self.assertEqual(problems, [], "\n".join(problems[:40]))


def fmt(seconds):
    return "never" if seconds is None else f"{seconds * 1000:.0f} ms"


def ini_name(state):
    if state is None:
        return "CORRUPT"
    if state == 0:
        return "old"
    if state == len(faults.INI_KEYS):
        return "new"
    return f"HALF ({state} keys new)"


def describe(data, old, new):
    nearest = old if faults.first_difference(data, old) >= faults.first_difference(data, new) \
        else new
    which = "old" if nearest is old else "new"
    return (f"{len(data)} bytes (old {len(old)}, new {len(new)}), differs from the {which} "
            f"content at byte {faults.first_difference(data, nearest)}")


if __name__ == "__main__":
    faults.main()
