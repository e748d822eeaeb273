# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktops the rig runs, one class each; a test picks one for its rig,
`rig.Rig("name", desktop=rig.desktops.Xfce)`, and starts it through `r.desktop`:

- `Xvfb` (the default): Xvfb with trayer (an XEmbed tray) and openbox;
- `Xfce`: xfce4-panel's notification area (XEmbed, and StatusNotifierItem on a session bus);
- `Sway`: headless sway with XWayland and waybar's notification area (StatusNotifierItem);
- `Gnome`: GNOME Shell headless on Wayland with its AppIndicator extension, reached through Eval;
- `Plasma`, `PlasmaWayland`: KDE Plasma on X11 (KWin, Plasma's shell, kded's watcher), and on
  Wayland with the program on KWin's XWayland (real input through KWin's fake input, screenshots
  through KWin);
- `Mate`, `Cinnamon`, `Lxqt`, `Budgie`: those desktops' panels on Xvfb, each with its own
  notification area (MATE's and LXQt's serve both kinds, Cinnamon's StatusNotifierItems through
  xapp-sn-watcher, Budgie's XEmbed only).

`start()` starts a whole desktop, its other `start_*` methods its pieces one by one. A new
desktop is a module here with one class, built on `Desktop` (or on `Xvfb` for one on an X
server of its own), that takes the rig in its constructor and starts its processes through
`self.rig.spawn()`, each waited on until a condition shows it serving.
"""

from .base import Desktop
from .budgie import Budgie
from .cinnamon import Cinnamon
from .gnome import Gnome
from .lxqt import Lxqt
from .mate import Mate
from .plasma import Plasma, PlasmaWayland
from .sway import Sway
from .xfce import Xfce
from .xvfb import Xvfb

__all__ = ["Budgie", "Cinnamon", "Desktop", "Gnome", "Lxqt", "Mate", "Plasma", "PlasmaWayland",
           "Sway", "Xfce", "Xvfb"]
