# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The end-to-end rig: a private X display or Wayland session, tray hosts, window manager and
audio server for one test, the program copied into a fresh folder of its own, and the probes the
tests look through (windows, screenshots, the bell as a host sees it, a recording of the sound
card's output). The end-to-end and fault suites, the headless runner and the benchmarks all
start their desktops through it.

A rig has its parts rather than being them: `r.desktop` (the desktop it was made with,
`Rig("name", desktop=rig.desktops.Xfce)`, Xvfb by default), `r.bus`, `r.audio`, `r.screen` and
`r.sni`; the rig itself holds the folder, the program, the environment and the processes.

Where each piece lives:
    core.py        Rig: the folder, the program, the environment, stop() and the logs
    processes.py   spawning, tracking and ending processes by PID; their orphans
    waits.py       wait_until, poll, say, time_text
    x11.py         Screen (r.screen): windows, pixels, screenshots, clicks and keys on an X display
    bell.py        the bell's colours, and the bell found among a screen's pixels
    form.py        the program's window as a user works it (adding an alarm)
    bus.py         SessionBus (r.bus): the session bus, a stand-in system bus, method calls
    sni.py         StatusNotifierHost (r.sni): the bell as a StatusNotifierItem host sees it
    desktops/      one class per desktop (r.desktop): Xvfb (trayer, openbox), Xfce, Sway (waybar),
                   Gnome, Plasma and PlasmaWayland, Mate, Cinnamon, Lxqt, Budgie
    audio/         servers (r.audio: PulseAudio, PipeWire), recorder (parec), wav (samples, pitch)
    cli.py         main(): a test script's command line

Every process the rig starts is remembered by its PID and ended in Rig.stop(), which reports any
that would not go. Nothing here touches a display, audio server or session bus that the rig did
not start itself.

Import it with the folder that holds this package on PYTHONPATH (ctest, ./run and bench/run set
it): `import rig; with rig.Rig("name", program=...) as r: r.desktop.start() ...`.
"""

from . import desktops
from .audio.recorder import Recorder
from .audio.wav import RATE, Recording, read_wav, rough_frequency
from .bell import DARK_RED, OLIVE, RED, YELLOW, Bell, bell_colour, find_bell
from .cli import main
from .core import Paths, Rig
from .desktops.xfce import XFCE_ICON_AT
from .processes import children, orphans, terminate
from .sni import SNI_ITEM, SNI_WATCHER
from .waits import poll, say, time_text, wait_until
from .x11 import Window, selection_owned

__all__ = [
    "DARK_RED", "OLIVE", "RATE", "RED", "SNI_ITEM", "SNI_WATCHER", "XFCE_ICON_AT", "YELLOW",
    "Bell", "Paths", "Recorder", "Recording", "Rig", "Window", "bell_colour", "children",
    "desktops", "find_bell", "main", "orphans", "poll", "read_wav", "rough_frequency", "say",
    "selection_owned", "terminate", "time_text", "wait_until",
]
