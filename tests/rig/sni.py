# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""D-Bus: a private session bus, and what a StatusNotifierItem host sees of the bell and sends
on a click."""

import os
import re

from .waits import wait_until
from .x11 import bell_colour

SNI_WATCHER = "org.kde.StatusNotifierWatcher"
SNI_ITEM = "org.kde.StatusNotifierItem"


class StatusNotifier:
    """The session bus and the StatusNotifierItem probes. The rig that mixes this in gives
    `runtime`, `bus_address`, `run()`, `spawn_until_ready()` and `base_env()`."""

    def start_session_bus(self, desktop=None):
        """A private D-Bus session bus; the processes started after it use it. A desktop's
        variables (`desktop`) go into its environment: the bus starts the desktop's applets and
        watchers with it, so it starts after DISPLAY and those are set."""
        path = os.path.join(self.runtime, "bus")
        env = self.base_env()
        env.update(desktop or {})
        self.bus_address = self.spawn_until_ready(
            "dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                     f"--address=unix:path={path}", "--print-address={fd}"], env)
        return self.bus_address

    def desktop_env(self, desktop):
        """The rig's environment with a desktop's variables."""
        env = self.base_env()
        env.update(desktop)
        return env

    def gdbus_call(self, dest, path, method, *args):
        """A method call on the session bus; its output, or None when it failed."""
        result = self.run(["gdbus", "call", "--session", "--dest", dest, "--object-path", path,
                           "--method", method, *args])
        return result.stdout if result.returncode == 0 else None

    def dbus_property(self, dest, path, interface, name):
        return self.gdbus_call(dest, path, "org.freedesktop.DBus.Properties.Get", interface,
                               name)

    def wait_sni_host(self, timeout=30):
        wait_until(lambda: (self.dbus_property(SNI_WATCHER, "/StatusNotifierWatcher",
                                               SNI_WATCHER, "IsStatusNotifierHostRegistered")
                            or "").strip() == "(<true>,)",
                   timeout, "a StatusNotifierItem host on the session bus")

    def sni_items(self):
        """The items the watcher lists, as (bus name, object path)."""
        out = self.dbus_property(SNI_WATCHER, "/StatusNotifierWatcher", SNI_WATCHER,
                                 "RegisteredStatusNotifierItems") or ""
        items = []
        for item in re.findall(r"'([^']*)'", out):
            # Most watchers list "name/path"; GNOME Shell's extension lists "name@/path".
            name, slash, path = item.partition("/")
            items.append((name.removesuffix("@"), "/" + path if slash else "/StatusNotifierItem"))
        return items

    def sni_item(self):
        items = self.sni_items()
        return items[0] if len(items) == 1 else None

    def sni_texts(self):
        """What a host could show as text for the bell, as gdbus prints them: the item's Title
        and its ToolTip (icon name, images, title, text)."""
        item = self.sni_item()
        if not item:
            raise AssertionError(f"no single item: {self.sni_items()}")
        return (self.dbus_property(*item, SNI_ITEM, "Title"),
                self.dbus_property(*item, SNI_ITEM, "ToolTip"))

    def sni_icon_colour(self):
        """'yellow' or 'red' as the host would draw the item's IconPixmap (ARGB32, network byte
        order), or a description of what it holds instead."""
        item = self.sni_item()
        if not item:
            return f"no single item: {self.sni_items()}"
        out = self.dbus_property(*item, SNI_ITEM, "IconPixmap")
        if out is None:
            return "no IconPixmap"
        images = re.findall(r"\((\d+), (\d+), \[([^\]]*)\]\)", out)
        if not images:
            return f"no image in {out[:80]!r}"
        width, height, data = images[0]
        values = [int(v, 16) for v in re.findall(r"0x([0-9a-fA-F]{2})", data)]
        if len(values) != int(width) * int(height) * 4:
            return f"an image of {len(values)} bytes for {width} x {height}"
        counts = {}
        for i in range(0, len(values), 4):
            if values[i] < 128:
                continue
            colour = "#%02X%02X%02X" % tuple(values[i + 1:i + 4])
            counts[colour] = counts.get(colour, 0) + 1
        return bell_colour(counts)

    def sni_provide_token(self, token):
        """What Plasma on Wayland sends before an activation: the compositor's token for it."""
        item = self.sni_item()
        if not item or self.gdbus_call(*item, f"{SNI_ITEM}.ProvideXdgActivationToken",
                                       f"'{token}'") is None:
            raise AssertionError(f"ProvideXdgActivationToken on {item} failed")

    def sni_activate(self, method="Activate"):
        """What a host sends for a click: Activate (left) or SecondaryActivate (middle)."""
        item = self.sni_item()
        if not item:
            raise AssertionError(f"no single item to activate: {self.sni_items()}")
        if self.gdbus_call(*item, f"{SNI_ITEM}.{method}", "0", "0") is None:
            raise AssertionError(f"{method} on {item} failed")
