# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The end-to-end rig: a private X display or Wayland session, tray hosts, window manager and
audio server for one test, the program copied into a fresh folder of its own, and the probes the
tests look through (windows, screenshots, the bell as a host sees it, a recording of the sound
card's output). The end-to-end and fault suites, the headless runner and the benchmarks all
start their desktops through it.

Where each piece lives:
    core.py        Rig: the folder, the program, the environment, stop() and the logs
    processes.py   spawning, tracking and ending processes by PID; their orphans
    waits.py       wait_until, poll, say, time_text
    x11.py         windows, pixels, screenshots, clicks and keys on an X display
    form.py        the program's window as a user works it (adding an alarm)
    sni.py         the session bus; the bell as a StatusNotifierItem host sees it
    bell.py        the bell as a panel draws it on the screen: place, size, colours
    desktops/      one module per desktop: xvfb (trayer, openbox), xfce, sway (waybar), gnome,
                   plasma (X11 and Wayland), mate, cinnamon, lxqt, budgie
    audio/         servers (PulseAudio, PipeWire), recorder (parec), wav (samples, pitch)
    cli.py         main(): a test script's command line

Every process the rig starts is remembered by its PID and ended in Rig.stop(), which reports any
that would not go. Nothing here touches a display, audio server or session bus that the rig did
not start itself.

Import it with the folder that holds this package on PYTHONPATH (ctest, ./run and bench/run set
it): `import rig; with rig.Rig("name", program=...) as r: ...`.
"""

from .audio.recorder import Recorder
from .audio.wav import RATE, Recording, read_wav, rough_frequency
from .bell import Bell, find_bell
from .cli import main
from .core import Paths, Rig
from .desktops.xfce import XFCE_ICON_AT
from .processes import children, orphans, terminate
from .sni import SNI_ITEM, SNI_WATCHER
from .waits import poll, say, time_text, wait_until
from .x11 import DARK_RED, OLIVE, RED, YELLOW, Window, bell_colour, selection_owned

__all__ = [
    "DARK_RED", "OLIVE", "RATE", "RED", "SNI_ITEM", "SNI_WATCHER", "XFCE_ICON_AT", "YELLOW",
    "Bell", "Paths", "Recorder", "Recording", "Rig", "Window", "bell_colour", "children",
    "find_bell", "main", "orphans", "poll", "read_wav", "rough_frequency", "say",
    "selection_owned", "terminate", "time_text", "wait_until",
]
