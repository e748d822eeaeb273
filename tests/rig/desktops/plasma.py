# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""KDE Plasma 5.27 on X11: KWin and Plasma's shell on the rig's Xvfb, on a private session bus
that starts kded (the StatusNotifierItem watcher) and the other services on demand."""

import os
import shutil
import time

from ..bell import RED, YELLOW
from ..processes import children
from ..waits import wait_until
from .base import Desktop
from .xvfb import Xvfb

KDE_ENV = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "5",
           "QT_QPA_PLATFORM": "xcb"}


class Plasma(Xvfb):
    def start(self):
        """Xvfb, KWin and Plasma's shell; returns the seconds until the notification area
        served."""
        self.start_display()
        # The bus starts kded (the watcher), the activity manager and the others with its own
        # environment: it must be the desktop's.
        self.rig.bus.start(KDE_ENV)
        env = self.rig.base_env(**KDE_ENV)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self.rig.bus.start_system_stand_in(KDE_ENV)
        started = time.monotonic()
        self.rig.spawn("kwin", ["kwin_x11"], env=env)
        self.rig.spawn("plasmashell", ["plasmashell", "--no-respawn"], env=env)
        self.rig.sni.wait_host(180)
        return time.monotonic() - started

    def bell_at(self):
        """The centre of the bell in the bottom panel's notification area, found by its colours
        on the screen, or None. The area is in the panel's right half; the task manager's button
        for the window, at the left, shows the bell too."""
        bright = [point for point, colour in self.rig.screen.colours((512, 708, 512, 60)).items()
                  if colour in (YELLOW, RED)]
        if len(bright) < 20:
            return None
        return (sum(x for x, _ in bright) // len(bright),
                sum(y for _, y in bright) // len(bright))


# Plasma on Wayland: KWin's own virtual output, Plasma's shell as a Wayland client, the program
# on KWin's XWayland (where the program goes by itself on a Wayland session with DISPLAY set).
KDE_WAYLAND_ENV = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true",
                   "KDE_SESSION_VERSION": "5", "XDG_SESSION_TYPE": "wayland"}
KWIN_SHOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kwin_shot.py")
# The tools that KWin lets use its restricted interfaces, each named by a desktop file of the
# session user's whose Exec is the tool: real input, and screenshots.
KWIN_TOOL_ENTRY = """[Desktop Entry]
Type=Application
Name={name}
Exec={exec}
NoDisplay=true
{key}={interface}
"""


class PlasmaWayland(Desktop):
    def __init__(self, rig):
        super().__init__(rig)
        self.kwin_shot = self.kwin_python = self.fake_input = None

    def start(self, fake_input):
        """KWin on Wayland (virtual output, XWayland) and Plasma's shell, run by the test's
        unprivileged user; `fake_input` is the tool that clicks through KWin. Returns the
        seconds until the notification area served."""
        self.rig.become_user()
        # The packaged kwin_wayland carries a file capability, which a sandbox may refuse to
        # run; a plain copy runs the same.
        kwin = os.path.join(self.rig.tools, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), kwin)
        os.chmod(kwin, 0o755)
        self.fake_input = os.path.join(self.rig.tools, "fake_input")
        shutil.copy2(fake_input, self.fake_input)
        self.kwin_shot = os.path.join(self.rig.tools, "kwin_shot.py")
        shutil.copyfile(KWIN_SHOT, self.kwin_shot)
        # KWin knows a tool by its executable alone, and other entries name Python too: the
        # screenshot runs on a copy of Debian's Python of its own.
        self.kwin_python = os.path.join(self.rig.tools, "kwin-shot-python")
        shutil.copy2(os.path.realpath(DEBIAN_PYTHON), self.kwin_python)
        applications = os.path.join(self.rig.home, ".local", "share", "applications")
        os.makedirs(applications)
        for name, argv, key, interface in (
                ("fake-input", self.fake_input, "X-KDE-Wayland-Interfaces",
                 "org_kde_kwin_fake_input"),
                ("screenshot", f"{self.kwin_python} {self.kwin_shot}",
                 "X-KDE-DBUS-Restricted-Interfaces", "org.kde.KWin.ScreenShot2")):
            with open(os.path.join(applications, f"vexo-{name}.desktop"), "w") as file:
                file.write(KWIN_TOOL_ENTRY.format(name=name, exec=argv, key=key,
                                                  interface=interface))
        self.rig.chown_tree(self.rig.root)
        # KWin reads those entries from KDE's service cache: built before KWin starts, it holds
        # them from KWin's first question on.
        self.rig.run(["kbuildsycoca5", "--noincremental"], timeout=90)
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        os.chmod("/tmp/.X11-unix", 0o1777)
        socket = f"vexo-kwin-{os.getpid()}"
        # The bus starts Plasma's services with its environment: they must find the compositor.
        self.rig.bus.start(dict(KDE_WAYLAND_ENV, WAYLAND_DISPLAY=socket))
        env = self.rig.base_env(**KDE_WAYLAND_ENV)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self.rig.bus.start_system_stand_in(KDE_WAYLAND_ENV)
        started = time.monotonic()
        compositor = self.rig.spawn("kwin", [kwin, "--virtual", "--xwayland", "--socket", socket,
                                             "--width", "1024", "--height", "768"],
                                    env=env, cwd=self.rig.root)
        wait_until(lambda: os.path.exists(os.path.join(self.rig.runtime, socket)), 30,
                   "KWin's Wayland socket")
        self.wayland_display = socket
        # KWin's XWayland takes the first free display.
        self.display = wait_until(lambda: xwayland_display(compositor.pid), 30,
                                  "KWin's XWayland")
        self.rig.bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus.UpdateActivationEnvironment",
                          f"{{'DISPLAY': '{self.display}'}}")
        env = self.rig.base_env(**KDE_WAYLAND_ENV)
        env.update(DBUS_SYSTEM_BUS_ADDRESS=self.rig.bus.system_address,
                   QT_QPA_PLATFORM="wayland")
        self.rig.spawn("plasmashell", ["plasmashell", "--no-respawn"], env=env, cwd=self.rig.root)
        self.rig.sni.wait_host(90)
        return time.monotonic() - started

    def composed_screen(self):
        """The screen as KWin composes it: a PPM file's path (once KWin serves)."""
        if not self.kwin_shot:
            return None
        path = os.path.join(self.rig.root, "kwin-screen.ppm")
        result = self.rig.run([self.kwin_python, self.kwin_shot, path], timeout=60,
                              PYTHONHOME="/usr")
        if result.returncode != 0:
            raise AssertionError(f"KWin's screenshot failed: {result.stderr}")
        return path

    def input(self, *steps):
        """Real pointer input through KWin: "move X Y", "press B", "release B", "wait MS"."""
        result = self.rig.run([self.fake_input, *steps])
        if result.returncode != 0:
            raise AssertionError(f"fake_input {' '.join(steps)}: {result.stderr}")


DEBIAN_PYTHON = "/usr/bin/python3"


def xwayland_display(compositor):
    """The display that a compositor's XWayland serves, from its command line, or None."""
    for pid, name, _ in children(compositor):
        if name.startswith("Xwayland"):
            try:
                with open(f"/proc/{pid}/cmdline") as file:
                    argv = file.read().split("\0")
            except OSError:
                return None
            return next((arg for arg in argv if arg.startswith(":")), None)
    return None
