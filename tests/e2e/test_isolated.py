#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A test run through rig/isolated.sh sees the machine-wide autostart folder empty and may
write it, while the machine's own folder is left as it was, entries and all; and its X sockets,
named and abstract, are its own.

Run: test_isolated.py --wrapper <isolated.sh>
"""

import argparse
import os
import subprocess
import sys
import unittest

FOLDER = "/etc/xdg/autostart"
KEYMAPS = "/var/lib/xkb"
WRAPPER = None


def listing():
    return {name: os.stat(os.path.join(FOLDER, name)).st_mtime_ns for name in os.listdir(FOLDER)}


class Isolated(unittest.TestCase):
    def test_the_machines_folder_is_hidden_and_left_alone(self):
        if os.getuid() != 0:
            self.skipTest("only root makes the private folder (anyone else cannot write it)")
        before = listing()
        keymaps = sorted(os.listdir(KEYMAPS))
        inside = subprocess.run(
            # Writes only into a folder that it found empty, so that a wrapper that fails to
            # hide the machine's folder never writes there.
            [WRAPPER, "sh", "-c", f'test -z "$(ls -A {FOLDER})" || exit 3; echo "[Desktop Entry]" '
                                  f'> {FOLDER}/vexo-alarm.desktop && ls -A {FOLDER} && '
                                  # The X servers' compiled keymaps: a folder of the test's too.
                                  f'test -z "$(ls -A {KEYMAPS})" && touch {KEYMAPS}/server-0.xkm'],
            capture_output=True, text=True, timeout=30)
        self.assertEqual(inside.returncode, 0, inside.stderr)
        self.assertEqual(inside.stdout, "vexo-alarm.desktop\n")
        self.assertEqual(listing(), before)
        self.assertEqual(sorted(os.listdir(KEYMAPS)), keymaps)

    def test_a_display_of_the_same_number_as_the_machines_serves_apart(self):
        if os.getuid() != 0:
            self.skipTest("only root makes the namespaces")
        outside = subprocess.Popen(["Xvfb", "-displayfd", "1", "-nolisten", "tcp"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            number = outside.stdout.readline().strip()
            self.assertTrue(number.isdigit(), "Xvfb did not start")
            # Inside, the machine's server is out of reach by its socket file and by its
            # abstract socket alike, and a server of the same number starts beside it (the lock
            # files in the machine's /tmp would only make it pick another number).
            inside = subprocess.run(
                [WRAPPER, "sh", "-c",
                 f'ls -A /tmp/.X11-unix; xdpyinfo -display :{number} >/dev/null 2>&1 && exit 3; '
                 f'Xvfb :{number} -nolock -nolisten tcp 2>/dev/null & server=$!; '
                 f'for i in $(seq 100); do xdpyinfo -display :{number} >/dev/null 2>&1 && '
                 f'{{ kill $server; wait $server; echo served; exit 0; }}; sleep 0.1; done; '
                 f'kill $server; exit 4'],
                capture_output=True, text=True, timeout=60)
            self.assertEqual((inside.returncode, inside.stdout), (0, "served\n"), inside.stderr)
            self.assertEqual(subprocess.run(["xdpyinfo", "-display", f":{number}"],
                                            capture_output=True).returncode, 0)
        finally:
            outside.terminate()
            outside.wait(timeout=30)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--wrapper", required=True)
    args, rest = parser.parse_known_args()
    WRAPPER = args.wrapper
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
