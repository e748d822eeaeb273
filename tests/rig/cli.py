# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The command line of a test script: the program and the helpers it is run with."""

import argparse
import os
import signal
import sys
import unittest

from .core import Paths


def main():
    """Runs the unittest cases of the calling script with --binary (the program), --xclose
    (the close-button helper) and --fake-input (KWin's real input, where it was built) taken off
    the command line: every Rig made without paths of its
    own copies these."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--xclose", required=True)
    parser.add_argument("--fake-input")
    args, rest = parser.parse_known_args()
    Paths.program = os.path.abspath(args.binary)
    Paths.xclose = os.path.abspath(args.xclose)
    if args.fake_input:
        Paths.fake_input = os.path.abspath(args.fake_input)
    # A test stopped from outside (ctest's timeout) still ends what its rig started.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
