#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures the built program as a user runs it and prints one table of figures: the command
line of the `measuring` package beside it (see its __init__.py for where each phase lives).

Started by bench/run after the build, and by ctest's bench.smoke with --smoke:
    PYTHONPATH=tests python3 bench/measure.py --build build/bench [--quick | --smoke]
        [--only=engine,startup,...] [--doc docs/measurements.md]
"""

import sys

from measuring.cli import main

if __name__ == "__main__":
    sys.exit(main())
