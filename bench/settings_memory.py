#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Memory and time of the settings file's load and save for two files at the size limit (1 MiB,
less room for what a save adds).

Writes 1 MiB of line ends and 1 MiB of key=value lines (the program's five keys last, so that the
reads find them only at the end) into a scratch folder and runs vexo-settings-memory on each in a
process of its own: what the load and the save add to resident memory at their peak, and the
median time of a load and a save over many rounds (the save syncs the file and its folder, which
is most of that time). Started by bench/run after the build;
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
# Just under the limit: a save that would take a file past 1 MiB fails, since the next load would
# refuse it, so the files leave room for what the save adds (the five keys, the moved position).
LIMIT = MIB - 256
ROUNDS = 50
KEYS = (b"[Settings]\r\nMessage=1\r\nFormTop=10\r\nFormLeft=10\r\nBeepTone=700\r\n"
        b"LastMessage=Vexo alarm      Last message of alarm was: Meeting\r\n")


def line_ends():
    return b"\r\n" * (LIMIT // 2)


def key_lines():
    head = b"[Other]\r\n"
    lines = []
    size = len(head) + len(KEYS)
    i = 0
    while True:
        line = b"Key%d=a value of the kind a hand-edited file holds\r\n" % i
        if size + len(line) > LIMIT:
            break
        lines.append(line)
        size += len(line)
        i += 1
    data = head + b"".join(lines)
    # A comment line fills the file up to the limit exactly.
    fill = LIMIT - len(data) - len(KEYS)
    if fill:
        data += b";" + b"x" * (fill - 3) + b"\r\n" if fill >= 3 else b"\r\n"[:fill]
    data += KEYS
    assert len(data) == LIMIT, len(data)
    return data


FILES = (
    ("1 MiB of line ends", line_ends),
    ("1 MiB of key=value lines", key_lines),
)


def measure(tool, folder, make):
    path = os.path.join(folder, "source.INI")
    with open(path, "wb") as f:
        f.write(make())
    out = subprocess.run([tool, str(ROUNDS), path], capture_output=True, text=True, timeout=600)
    if out.returncode != 0:
        raise RuntimeError(f"vexo-settings-memory failed: {out.stderr.strip()}")
    return json.loads(out.stdout)


def rows(build):
    tool = os.path.join(build, "bench", "vexo-settings-memory")
    result = []
    with tempfile.TemporaryDirectory(prefix="vexo-settings-memory-") as folder:
        for name, make in FILES:
            m = measure(tool, folder, make)
            size = m["file_bytes"] / MIB
            peak = (m["peak_kib"] - m["rss_before_kib"]) / 1024
            result.append((f"Settings file of {name}: load and save, peak memory (MiB)",
                           f"{peak:.1f}", "", f"{peak / size:.1f}x the file", "-"))
            result.append((f"Settings file of {name}: load and save with its syncs, "
                           f"median of {ROUNDS} (ms)",
                           f"{m['median_us'] / 1000:.2f}", "",
                           f"slowest {m['slowest_us'] / 1000:.2f} ms", "-"))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    print_table(rows(args.build))
    return 0


if __name__ == "__main__":
    sys.exit(main())
