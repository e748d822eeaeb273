# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Waiting on conditions, and saying what was measured."""

import sys
import time

# Every wait of the rig and the tests is sized for a machine about three times slower than a
# quiet one: a start that takes 3 s here is given 10 s or more.


def time_text(wall_time):
    """The clock's text for a wall-clock second under LC_ALL=C: alarm keys must equal it."""
    return time.strftime("%H:%M:%S", time.localtime(wall_time)).encode()


def say(text):
    """A measured figure or a finding: shown in the ctest log, never asserted against a goal."""
    print(text, file=sys.stderr, flush=True)


def wait_until(probe, timeout, what, interval=0.05):
    """Polls probe until it gives a true value, which it returns; fails the test after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def poll(probe, timeout, interval=0.05):
    """Like wait_until, but gives None instead of failing, so that a test can measure on and
    report every finding before it fails."""
    try:
        return wait_until(probe, timeout, "", interval)
    except AssertionError:
        return None
