# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktops the rig runs, one module each, mixed into `rig.Rig`:

- `xvfb`: Xvfb with trayer (an XEmbed tray) and openbox;
- `xfce`: xfce4-panel's notification area (XEmbed, and StatusNotifierItem on a session bus);
- `sway`: headless sway with XWayland and waybar's notification area (StatusNotifierItem);
- `gnome`: GNOME Shell headless on Wayland with its AppIndicator extension, reached through Eval;
- `plasma`: KDE Plasma on X11 (KWin, Plasma's shell, kded's watcher), and on Wayland with the
  program on KWin's XWayland (real input through KWin's fake input, screenshots through KWin);
- `mate`, `cinnamon`, `lxqt`, `budgie`: those desktops' panels on Xvfb, each with its own
  notification area (MATE's and LXQt's serve both kinds, Cinnamon's StatusNotifierItems through
  xapp-sn-watcher, Budgie's XEmbed only).

A new desktop is a module here with one mixin class whose `start_*` methods start its
processes through `self.spawn()` and wait on a condition that shows each one serving; add the
class to `Rig`'s bases in `rig/core.py`.
"""
