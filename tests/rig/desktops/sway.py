# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A Wayland desktop: headless sway with XWayland, and waybar's notification area. sway refuses
root, so the session runs as an unprivileged user of the test's own."""

import json
import os

from ..waits import wait_until
from .base import Desktop

# waybar with its notification area (a StatusNotifierItem host and watcher) only.
WAYBAR_CONFIG = """{"layer": "top", "position": "top", "height": 26, "modules-right": ["tray"],
 "tray": {"icon-size": 16, "spacing": 4}}
"""


class Sway(Desktop):
    def __init__(self, rig):
        super().__init__(rig)
        self.swaysock = None

    def variables(self):
        env = super().variables()
        if self.swaysock:
            env["SWAYSOCK"] = self.swaysock
        return env

    def start(self):
        """sway, the session bus and waybar."""
        self.start_compositor()
        self.rig.bus.start()
        self.start_waybar()

    def start_compositor(self):
        """A headless sway session with XWayland, run by an unprivileged user of the test's own
        (sway refuses root): every process started afterwards runs as that user, on its Wayland
        display, with DISPLAY set to its XWayland server."""
        self.rig.become_user()
        config = os.path.join(self.rig.root, "sway.config")
        with open(config, "w") as file:
            file.write("xwayland enable\n"
                       "output HEADLESS-1 resolution 1024x768\n"
                       "default_border normal\n")
        self.rig.chown_tree(config)
        # XWayland places its socket here; an X server makes the folder where none is yet.
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        os.chmod("/tmp/.X11-unix", 0o1777)
        env = self.rig.base_env(DISPLAY=None, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                                WLR_RENDERER="pixman")
        self.rig.spawn("sway", ["sway", "-c", config], env=env)

        def ready():
            sockets = [n for n in os.listdir(self.rig.runtime) if n.startswith("sway-ipc.")]
            waylands = [n for n in os.listdir(self.rig.runtime)
                        if n.startswith("wayland-") and not n.endswith(".lock")]
            if not (sockets and waylands):
                return None
            return os.path.join(self.rig.runtime, sockets[0]), waylands[0]
        self.swaysock, self.wayland_display = wait_until(ready, 45, "sway to serve")
        wait_until(lambda: self.swaymsg("-t", "get_version").returncode == 0, 30,
                   "sway's IPC to answer")
        self.display = self._xwayland_display()

    def _xwayland_display(self):
        """Sway's XWayland display, as the programs it starts see it. It is known only once sway
        has set it up, after its configuration's own exec lines ran: until then a program it
        starts sees no DISPLAY, and is asked again."""
        display_file = os.path.join(self.rig.runtime, "xwayland-display")

        def answered():
            # Written whole under another name and then renamed, so that a file that is there
            # holds the whole answer.
            return os.path.exists(display_file)

        def display():
            try:
                os.unlink(display_file)
            except FileNotFoundError:
                pass
            self.swaymsg("exec", f"printf %s \"$DISPLAY\" > {display_file}.new && "
                                 f"mv {display_file}.new {display_file}")
            wait_until(answered, 30, "sway to run a command")
            with open(display_file) as file:
                return file.read().strip()
        return wait_until(display, 45, "sway's XWayland display")

    def start_waybar(self, wait=True):
        """waybar on the sway session with only its notification area (StatusNotifierItem,
        host and watcher on the session bus)."""
        folder = os.path.join(self.rig.home, ".config", "waybar")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "config"), "w") as file:
            file.write(WAYBAR_CONFIG)
        self.rig.chown_tree(os.path.join(self.rig.home, ".config"))
        self.rig.spawn("waybar", ["waybar"], env=self.rig.base_env(DISPLAY=None))
        if wait:
            self.rig.sni.wait_host(45)

    def swaymsg(self, *args):
        return self.rig.run(["swaymsg", *args])

    def windows(self, title="Vexo alarm"):
        """The windows sway shows with that title, as swaymsg's tree nodes."""
        result = self.swaymsg("-t", "get_tree")
        if result.returncode != 0:
            return []
        found = []

        def walk(node):
            if node.get("name") == title and node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(result.stdout))
        return found

    def main_window(self):
        """The main window's node in sway's tree (the program's boxes share its title, and are
        smaller), or None."""
        found = [w for w in self.windows()
                 if w["geometry"]["width"] > 300 and w["geometry"]["height"] > 150]
        return found[0] if found else None
