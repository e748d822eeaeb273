#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Resident memory of the alarm list and its grid for two large alarms files.

Writes 1,000,000 typical alarm lines and 50 MB of empty lines (line feeds only) into a scratch
folder, runs vexo-list-memory on each in a process of its own, and prints rows per file:
what the loaded list and grid add to resident memory, the peak of a whole start and close
(load, show, purge, save), and what the list alone adds, without a grid, each against the file's
size. Started by bench/run after the build;
rows() is what another table can take.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

from measuring.table import print_table

MIB = 1024 * 1024


def million_lines():
    lines = []
    for i in range(1_000_000):
        second = (i * 7919) % 86400
        lines.append(f"{second // 3600}:{second // 60 % 60:02d}:{second % 60:02d}"
                     f"=Alarm number {i}\r\n")
    return "".join(lines).encode()


FILES = (
    ("1,000,000 alarm lines", million_lines),
    ("50 MB of empty lines", lambda: b"\n" * 50_000_000),
)


def measure(tool, folder, make, *options):
    path = os.path.join(folder, "Alarms.alm")
    with open(path, "wb") as f:
        f.write(make())
    out = subprocess.run([tool, *options, path], capture_output=True, text=True, timeout=600,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if out.returncode != 0:
        raise RuntimeError(f"vexo-list-memory failed: {out.stderr.strip()}")
    return json.loads(out.stdout)


def rows(build):
    tool = os.path.join(build, "bench", "vexo-list-memory")
    result = []
    with tempfile.TemporaryDirectory(prefix="vexo-list-memory-") as folder:
        for name, make in FILES:
            m = measure(tool, folder, make)
            size = m["file_bytes"] / MIB
            held = (m["rss_loaded_kib"] - m["rss_before_kib"]) / 1024
            peak = (m["peak_kib"] - m["rss_before_kib"]) / 1024
            result.append((f"List and grid for {name} ({size:.1f} MiB): held after load (MiB)",
                           f"{held:.0f}", "", f"{held / size:.1f}x the file", "-"))
            result.append((f"List and grid for {name}: peak over start and close (MiB)",
                           f"{peak:.0f}", "", f"{peak / size:.1f}x the file", "-"))
            alone = measure(tool, folder, make, "--list-only")
            held = (alone["rss_loaded_kib"] - alone["rss_before_kib"]) / 1024
            result.append((f"List alone for {name}: held after load (MiB)",
                           f"{held:.0f}", "", f"{held / size:.1f}x the file", "-"))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    print_table(rows(args.build))
    return 0


if __name__ == "__main__":
    sys.exit(main())
