#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The in-process suites (labels engine, files, settings, platform, app) run again with the
machine's date and time of day set for them by libfaketime, once for each date given, so that no
verdict depends on the day the suite runs. The monotonic clock is left alone: the tests' own
waits and time-outs keep their length.

Run: date_sweep.py --build BUILD [--all] [--jobs N]
  without --all: the dates whose digits, places and clock changes have broken tests before;
  with --all: every day of January 2027 and those dates.
"""

import argparse
import datetime
import os
import subprocess
import sys

FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
SUITES = "^(engine|files|settings|platform|app)$"
# Judges a file's age by the times the kernel stamps on it, on the real clock, against the
# process's clock, which libfaketime moves alone.
LEFT_OUT = "RemovesStaleTemporariesButNotOnesInUse"

# (date and time, zone): month and year ends, a leap day, the clock changes of Central Europe's
# summer time, each just before a midnight or the changed hour, so that the day or the offset
# changes while the suites run.
CHOSEN = [
    ("2027-01-01 12:00:00", "UTC"),
    ("2027-01-04 12:00:00", "UTC"),
    ("2027-02-28 23:59:50", "UTC"),
    ("2028-02-29 12:00:00", "UTC"),
    ("2027-03-28 01:59:50", "Europe/Berlin"),
    ("2027-10-31 02:59:50", "Europe/Berlin"),
    ("2027-12-31 23:59:50", "Europe/Berlin"),
]


def january():
    day = datetime.date(2027, 1, 1)
    while day.month == 1:
        yield (f"{day.isoformat()} 12:00:00", "UTC")
        day += datetime.timedelta(days=1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    if not os.path.exists(FAKETIME):
        print(f"date_sweep.py: {FAKETIME} is missing (Debian's faketime package)", file=sys.stderr)
        return 1
    dates = (list(january()) if args.all else []) + CHOSEN
    failed = []
    for when, zone in dates:
        env = dict(os.environ, LD_PRELOAD=FAKETIME, FAKETIME="@" + when, TZ=zone,
                   FAKETIME_DONT_FAKE_MONOTONIC="1",
                   # libfaketime comes before the sanitizers' runtime, which would refuse that.
                   ASAN_OPTIONS="verify_asan_link_order=0")
        result = subprocess.run(["ctest", "--test-dir", args.build, "-L", SUITES, "-E", LEFT_OUT, "--parallel",
                                 str(args.jobs), "--output-on-failure", "--timeout", "300"],
                                env=env, capture_output=True, text=True)
        summary = next((line for line in result.stdout.splitlines() if "tests passed" in line),
                       "no summary")
        print(f"{when} {zone}: {summary}", flush=True)
        if result.returncode != 0:
            failed.append(when)
            print(result.stdout[-20000:], result.stderr[-5000:], sep="\n", flush=True)
    print(f"{len(dates) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
