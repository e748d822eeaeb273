# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""D-Bus: a private session bus for one test, a stand-in for the system bus where a desktop's
shell needs one, and method calls on the session bus."""

import os


class SessionBus:
    """A rig's session bus (`rig.bus`): none until start(); `address` is what the processes
    started after it are given."""

    def __init__(self, rig):
        self.rig = rig
        self.address = None
        self.system_address = None

    def start(self, variables=None):
        """A private D-Bus session bus; the processes started after it use it. A desktop's
        variables go into its environment: the bus starts the desktop's applets and watchers
        with it, so it starts after DISPLAY and those are set."""
        self.address = self._daemon("dbus", "bus", variables)
        return self.address

    def start_system_stand_in(self, variables=None):
        """A second private bus in the place of the system bus: the shells read logind and
        others through it, and go on without them (GNOME Shell exits when it has no system bus
        at all). Its address is for DBUS_SYSTEM_BUS_ADDRESS."""
        self.system_address = self._daemon("system-bus", "system_bus", variables)
        return self.system_address

    def _daemon(self, name, socket, variables):
        path = os.path.join(self.rig.runtime, socket)
        env = self.rig.base_env(**(variables or {}))
        return self.rig.spawn_until_ready(
            name, ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                   f"--address=unix:path={path}", "--print-address={fd}"], env)

    def call(self, dest, path, method, *args):
        """A method call on the session bus; its output, or None when it failed."""
        result = self.rig.run(["gdbus", "call", "--session", "--dest", dest, "--object-path",
                               path, "--method", method, *args])
        return result.stdout if result.returncode == 0 else None

    def property(self, dest, path, interface, name):
        return self.call(dest, path, "org.freedesktop.DBus.Properties.Get", interface, name)
