# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""What every desktop of the rig has: the display its programs reach, and what each process the
rig starts is given to reach it."""


class Desktop:
    """One test's desktop (`rig.desktop`), started by the test through its `start*` methods.
    `display` is its X display (an XWayland server on a Wayland session), `wayland_display` its
    Wayland socket; both None until it serves them."""

    def __init__(self, rig):
        self.rig = rig
        self.display = None
        self.wayland_display = None

    def variables(self):
        """What every process the rig starts is given to reach this desktop."""
        env = {}
        if self.display:
            env["DISPLAY"] = self.display
        if self.wayland_display:
            env["WAYLAND_DISPLAY"] = self.wayland_display
        return env

    def composed_screen(self):
        """The screen as the desktop's compositor composes it, as a picture file's path, where
        the X root window shows less than that; None where it is the screen."""
        return None
