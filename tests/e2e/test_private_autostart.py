#!/usr/bin/env python3
"""The rig's private autostart folder: a test run through rig/private_autostart.sh sees the
machine-wide autostart folder empty and may write it, and the machine's own folder is left as
it was, entries and all.

Run: test_private_autostart.py --wrapper <private_autostart.sh>
"""

import argparse
import os
import subprocess
import sys
import unittest

FOLDER = "/etc/xdg/autostart"
WRAPPER = None


def listing():
    return {name: os.stat(os.path.join(FOLDER, name)).st_mtime_ns for name in os.listdir(FOLDER)}


class PrivateAutostart(unittest.TestCase):
    def test_the_machines_folder_is_hidden_and_left_alone(self):
        if os.getuid() != 0:
            self.skipTest("only root makes the private folder (anyone else cannot write it)")
        before = listing()
        inside = subprocess.run(
            # Writes only into a folder that it found empty, so that a wrapper that fails to
            # hide the machine's folder never writes there.
            [WRAPPER, "sh", "-c", f'test -z "$(ls -A {FOLDER})" || exit 3; echo "[Desktop Entry]" '
                                  f'> {FOLDER}/vexo-alarm.desktop && ls -A {FOLDER}'],
            capture_output=True, text=True, timeout=30)
        self.assertEqual(inside.returncode, 0, inside.stderr)
        self.assertEqual(inside.stdout, "vexo-alarm.desktop\n")
        self.assertEqual(listing(), before)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--wrapper", required=True)
    args, rest = parser.parse_known_args()
    WRAPPER = args.wrapper
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
