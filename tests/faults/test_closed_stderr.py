#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A stderr whose reader has gone: the program's lines there are lost, and nothing else. Started
with no display, it says so in one line on stderr and ends with exit code 0; with stderr a pipe
that nobody reads any more, that line must not end it by SIGPIPE (exit status 141 in a shell).

Run: test_closed_stderr.py --binary <vexo-alarm> --xclose <xclose>
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

BINARY = None


class ClosedStderr(unittest.TestCase):
    def run_program(self, stderr):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["ASAN_OPTIONS"] = "detect_leaks=0"
        with tempfile.TemporaryDirectory() as folder:
            # Python ignores SIGPIPE itself; the program gets the default action back, as from a
            # shell.
            return subprocess.run([BINARY], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=stderr, env=env, cwd=folder, timeout=60,
                                  restore_signals=True)

    def test_a_line_to_a_gone_reader_changes_nothing(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            result = self.run_program(write_end)
        finally:
            os.close(write_end)
        self.assertEqual(result.returncode, 0,
                         "ended by SIGPIPE" if result.returncode == -13 else "")

    def test_the_line_reaches_a_reader(self):
        result = self.run_program(subprocess.PIPE)
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stderr.startswith(b"vexo-alarm: no display to show the window on"),
                        result.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--xclose")
    args, rest = parser.parse_known_args()
    BINARY = os.path.abspath(args.binary)
    unittest.main(argv=[sys.argv[0]] + rest)
