# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures the built program as a user runs it and prints one table of figures.

bench/measure.py is its command line; bench/run starts it after the build. Every process started
here (display, tray host, audio server, recorder, load generators, the programs) runs in a
session of its own and is ended by its PID when its phase is over, when a phase fails, and on
Ctrl+C.

Where each piece lives:
    cli.py         main(): the command line, the lengths of a full, quick and smoke run, and the
                   order of the phases
    session.py     Bench: the build, the results folder and the end-to-end rig that starts every
                   process; the waits for a window and while the program runs; log()
    procfs.py      CPU time, context switches and memory of a process and its threads
    traces.py      the program's trace lines and the clock seconds they show
    one module a phase, each with measure():
    engine.py      the engine's hot paths (Google Benchmark)
    startup.py     start to first window, beside the bare Qt window
    idle.py        memory, CPU and wakeups at rest, beside the bare window
    clock.py       the clock's seconds with both cores busy
    huge.py        a file of line ends at the size limit: the clock, TERM and close
    minimised.py   hidden through a window manager with nothing due, then an alarm
    ringing.py     rings on PulseAudio (at rest, busy, server stopped) and on PipeWire, each
                   one alarm rung, recorded and clicked off by ring.py
    fresh.py       rings on a freshly started idle PulseAudio server, pacat beside
    report.py      the table's rows and notes, the machine, and docs/measurements.md
    table.py       the table's layout, which the memory scripts beside it print theirs in

The phases reach the end-to-end rig, the `rig` package in tests/, through PYTHONPATH (bench/run
and ctest set it); table.py needs nothing beyond the standard library.
"""
