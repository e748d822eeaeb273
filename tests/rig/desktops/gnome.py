# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""GNOME Shell 43 headless on Wayland with its AppIndicator extension as the notification area,
run by the test's unprivileged user; the program runs on the shell's XWayland. The tests reach the
shell through org.gnome.Shell.Eval, which a test extension of one line opens."""

import json
import os
import re
import time

from ..waits import wait_until
from .base import Desktop

# A test extension of one line: unsafe mode opens org.gnome.Shell.Eval to the tests.
GNOME_TEST_EXTENSION = "vexo-test@vexo-alarm"
GNOME_TEST_EXTENSION_JS = """function init() {}
function enable() { global.context.unsafe_mode = true; }
function disable() { global.context.unsafe_mode = false; }
"""
GNOME_APPINDICATOR = "ubuntu-appindicators@ubuntu.com"

# Clicks through a Clutter virtual pointer. Each press and release carries its time, set up front,
# so the host counts clicks by these times and not by when a loaded machine delivered them.
GNOME_CLICK_JS = """
const Clutter = imports.gi.Clutter;
const GLib = imports.gi.GLib;
if (!global._vexoPointer)
    global._vexoPointer = Clutter.get_default_backend().get_default_seat()
        .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
const key = Object.keys(Main.panel.statusArea).find(k => k.startsWith('appindicator-'));
const actor = Main.panel.statusArea[key];
const [x, y] = actor.get_transformed_position();
const [w, h] = actor.get_transformed_size();
const p = global._vexoPointer;
const t = GLib.get_monotonic_time();
p.notify_absolute_motion(t, x + w / 2, y + h / 2);
for (let i = 0; i < %(count)d; i++) {
    p.notify_button(t + 20000 + i * %(gap)d, %(button)d, Clutter.ButtonState.PRESSED);
    p.notify_button(t + 70000 + i * %(gap)d, %(button)d, Clutter.ButtonState.RELEASED);
}
'done';
"""

GNOME_WINDOWS_JS = """
(global.display.list_all_windows()
    .filter(w => w.get_title() === 'Vexo alarm' && w.get_window_type() === 0)
    .map(w => { const r = w.get_frame_rect(); const b = w.get_buffer_rect();
        return {x: b.x, y: b.y, frameX: r.x, frameY: r.y, minimized: w.minimized,
                shown: w.showing_on_its_workspace()}; }))
"""


class Gnome(Desktop):
    def __init__(self, rig):
        super().__init__(rig)
        self.xauthority = None

    def start(self):
        """GNOME Shell headless on Wayland as the test's unprivileged user, with the AppIndicator
        extension as the notification area; the rig's display becomes its XWayland. Returns the
        seconds until Eval served."""
        self.rig.become_user()
        folder = os.path.join(self.rig.home, ".local", "share", "gnome-shell", "extensions",
                              GNOME_TEST_EXTENSION)
        os.makedirs(folder)
        with open(os.path.join(folder, "metadata.json"), "w") as file:
            json.dump({"uuid": GNOME_TEST_EXTENSION, "name": "Vexo alarm's tests",
                       "description": "Opens Eval to the tests", "shell-version": ["43"]}, file)
        with open(os.path.join(folder, "extension.js"), "w") as file:
            file.write(GNOME_TEST_EXTENSION_JS)
        self.rig.chown_tree(self.rig.home)
        # XWayland places its socket here; an X server makes the folder where none is yet.
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        os.chmod("/tmp/.X11-unix", 0o1777)
        self.rig.bus.start()
        env = self.rig.base_env(DISPLAY=None,
                                DBUS_SYSTEM_BUS_ADDRESS=self.rig.bus.start_system_stand_in())
        for key, value in (("enabled-extensions",
                            f"['{GNOME_APPINDICATOR}', '{GNOME_TEST_EXTENSION}']"),
                           ("disable-user-extensions", "false")):
            result = self.rig.run(["gsettings", "set", "org.gnome.shell", key, value])
            if result.returncode != 0:
                raise AssertionError(f"gsettings: {result.stderr}")
        started = time.monotonic()
        # In the test's folder: the user may not enter the one the test was started from.
        self.rig.spawn("gnome-shell", ["gnome-shell", "--headless", "--virtual-monitor",
                                       "1280x800", "--wayland"], env=env, cwd=self.rig.root)
        wait_until(lambda: self.eval("'up'") == "up", 90, "GNOME Shell to serve Eval")
        came_up = time.monotonic() - started
        self.eval("Main.overview.hide(); 'ok'")
        # XWayland takes the first free display: the shell knows which.
        display, self.xauthority = wait_until(
            lambda: (lambda v: v if v and v[0] else None)(json.loads(self.eval(
                "[GLib.getenv('DISPLAY'), GLib.getenv('XAUTHORITY')]") or "null")),
            30, "GNOME Shell's XWayland display")
        self.display = display
        return came_up

    def eval(self, script):
        """Runs JavaScript in the shell; its result as a string (JSON for what is not a string),
        or None when Eval fails. The script goes as a GVariant string literal, which gdbus would
        otherwise parse when it can."""
        result = self.rig.run(["gdbus", "call", "--session", "--dest", "org.gnome.Shell",
                               "--object-path", "/org/gnome/Shell", "--method",
                               "org.gnome.Shell.Eval", json.dumps(script)])
        # gdbus prints (true, 'json') with the JSON's quotes and backslashes escaped.
        found = re.match(r"^\(true, (['\"])(.*)\1,?\)$", result.stdout.strip(), re.S)
        if result.returncode != 0 or not found:
            return None
        text = re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)),
                      found.group(2))
        value = json.loads(text) if text else None
        return value if value is None or isinstance(value, str) else json.dumps(value)

    def start_app(self, **variables):
        """The program as the shell's session starts it, on the shell's XWayland."""
        return self.rig.start_app(XAUTHORITY=self.xauthority, **variables)

    def bell_shown(self):
        """True when the extension shows the bell in the top bar."""
        return self.eval("String(Object.keys(Main.panel.statusArea)"
                         ".some(k => k.startsWith('appindicator-')))") == "true"

    def click_bell(self, count=1, button=1, gap_ms=120):
        """Real clicks on the bell; presses gap_ms apart (the shell's double-click time is
        400 ms)."""
        if self.eval(GNOME_CLICK_JS % {"count": count, "button": button,
                                       "gap": gap_ms * 1000}) != "done":
            raise AssertionError("the virtual pointer did not click")

    def main_window(self):
        """The main window as the shell manages it (position, minimised, shown), or None while
        it is hidden."""
        windows = json.loads(self.eval(GNOME_WINDOWS_JS) or "[]")
        return windows[0] if windows else None

    def minimise_main_window(self):
        self.eval("global.display.list_all_windows()"
                  ".filter(w => w.get_title() === 'Vexo alarm').forEach(w => w.minimize());"
                  " 'ok'")

    def close_main_window(self):
        """The window's close button: the shell asks the program to close the window."""
        self.eval("global.display.list_all_windows()"
                  ".filter(w => w.get_title() === 'Vexo alarm')"
                  ".forEach(w => w.delete(global.get_current_time())); 'ok'")
