# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a StatusNotifierItem host sees of the bell and sends on a click."""

import re

from .bell import bell_colour
from .waits import wait_until

SNI_WATCHER = "org.kde.StatusNotifierWatcher"
SNI_ITEM = "org.kde.StatusNotifierItem"


class StatusNotifierHost:
    """The bell as a StatusNotifierItem host sees it on the rig's session bus (`rig.sni`), and
    what a host sends for a click."""

    def __init__(self, rig):
        self.rig = rig

    def _property(self, dest, path, interface, name):
        return self.rig.bus.property(dest, path, interface, name)

    def wait_host(self, timeout=30):
        wait_until(lambda: (self._property(SNI_WATCHER, "/StatusNotifierWatcher",
                                           SNI_WATCHER, "IsStatusNotifierHostRegistered")
                            or "").strip() == "(<true>,)",
                   timeout, "a StatusNotifierItem host on the session bus")

    def items(self):
        """The items the watcher lists, as (bus name, object path)."""
        out = self._property(SNI_WATCHER, "/StatusNotifierWatcher", SNI_WATCHER,
                             "RegisteredStatusNotifierItems") or ""
        items = []
        for item in re.findall(r"'([^']*)'", out):
            # Most watchers list "name/path"; GNOME Shell's extension lists "name@/path".
            name, slash, path = item.partition("/")
            items.append((name.removesuffix("@"), "/" + path if slash else "/StatusNotifierItem"))
        return items

    def item(self):
        items = self.items()
        return items[0] if len(items) == 1 else None

    def texts(self):
        """What a host could show as text for the bell, as gdbus prints them: the item's Title
        and its ToolTip (icon name, images, title, text)."""
        item = self.item()
        if not item:
            raise AssertionError(f"no single item: {self.items()}")
        return (self._property(*item, SNI_ITEM, "Title"),
                self._property(*item, SNI_ITEM, "ToolTip"))

    def icon_colour(self):
        """'yellow' or 'red' as the host would draw the item's IconPixmap (ARGB32, network byte
        order), or a description of what it holds instead."""
        item = self.item()
        if not item:
            return f"no single item: {self.items()}"
        out = self._property(*item, SNI_ITEM, "IconPixmap")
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

    def provide_token(self, token):
        """What Plasma on Wayland sends before an activation: the compositor's token for it."""
        item = self.item()
        if not item or self.rig.bus.call(*item, f"{SNI_ITEM}.ProvideXdgActivationToken",
                                         f"'{token}'") is None:
            raise AssertionError(f"ProvideXdgActivationToken on {item} failed")

    def activate(self, method="Activate"):
        """What a host sends for a click: Activate (left) or SecondaryActivate (middle)."""
        item = self.item()
        if not item:
            raise AssertionError(f"no single item to activate: {self.items()}")
        if self.rig.bus.call(*item, f"{SNI_ITEM}.{method}", "0", "0") is None:
            raise AssertionError(f"{method} on {item} failed")
