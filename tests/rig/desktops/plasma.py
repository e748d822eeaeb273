# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""KDE Plasma 5.27 on X11: KWin and Plasma's shell on the rig's Xvfb, on a private session bus
that starts kded (the StatusNotifierItem watcher) and the other services on demand."""

import os
import shutil
import subprocess
import time

from ..processes import children
from ..waits import wait_until
from ..x11 import RED, YELLOW
from .gnome import stand_in_system_bus

KDE_ENV = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "5",
           "QT_QPA_PLATFORM": "xcb"}


class PlasmaDesktop:
    def start_plasma(self):
        """Xvfb, KWin and Plasma's shell; returns the seconds until the notification area
        served."""
        self.start_display()
        env = self.base_env()
        env.update(KDE_ENV)
        # The bus starts kded (the watcher), the activity manager and the others with its own
        # environment: it must be the desktop's.
        path = os.path.join(self.runtime, "bus")
        self.bus_address = self.spawn_until_ready(
            "dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                     f"--address=unix:path={path}", "--print-address={fd}"], env)
        env = self.base_env()
        env.update(KDE_ENV)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = stand_in_system_bus(self, env)
        started = time.monotonic()
        self.spawn("kwin", ["kwin_x11"], env=env)
        self.spawn("plasmashell", ["plasmashell", "--no-respawn"], env=env)
        self.wait_sni_host(180)
        return time.monotonic() - started

    def plasma_bell_at(self):
        """The centre of the bell in the bottom panel's notification area, found by its colours
        on the screen, or None. The area is in the panel's right half; the task manager's button
        for the window, at the left, shows the bell too."""
        found = self.run(["import", "-window", "root", "-crop", "512x60+512+708", "-depth", "8",
                          "txt:-"]).stdout
        xs, ys = [], []
        for line in found.splitlines()[1:]:
            head, _, rest = line.partition(":")
            colour = rest.split()[1][:7].upper() if len(rest.split()) > 1 else ""
            if colour in (YELLOW, RED):
                x, y = head.split(",")
                xs.append(int(x) + 512)
                ys.append(int(y) + 708)
        if len(xs) < 20:
            return None
        return sum(xs) // len(xs), sum(ys) // len(ys)

    def screen_area(self, x, y, width, height):
        """The screen's pixels in an area, as text lines, to compare two moments."""
        return subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                               "-depth", "8", "txt:-"], env=self.base_env(), capture_output=True,
                              text=True, timeout=30).stdout.splitlines()[1:]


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


class PlasmaWaylandDesktop:
    kwin_shot = None
    fake_input = None

    def start_plasma_wayland(self, fake_input):
        """KWin on Wayland (virtual output, XWayland) and Plasma's shell, run by the test's
        unprivileged user; `fake_input` is the tool that clicks through KWin. Returns the
        seconds until the notification area served."""
        self.become_user()
        # The packaged kwin_wayland carries a file capability, which a sandbox may refuse to
        # run; a plain copy runs the same.
        kwin = os.path.join(self.tools, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), kwin)
        os.chmod(kwin, 0o755)
        self.fake_input = os.path.join(self.tools, "fake_input")
        shutil.copy2(fake_input, self.fake_input)
        self.kwin_shot = os.path.join(self.tools, "kwin_shot.py")
        shutil.copyfile(KWIN_SHOT, self.kwin_shot)
        # KWin knows a tool by its executable alone, and other entries name Python too: the
        # screenshot runs on a copy of Debian's Python of its own.
        self.kwin_python = os.path.join(self.tools, "kwin-shot-python")
        shutil.copy2(os.path.realpath(DEBIAN_PYTHON), self.kwin_python)
        applications = os.path.join(self.home, ".local", "share", "applications")
        os.makedirs(applications)
        for name, argv, key, interface in (
                ("fake-input", self.fake_input, "X-KDE-Wayland-Interfaces",
                 "org_kde_kwin_fake_input"),
                ("screenshot", f"{self.kwin_python} {self.kwin_shot}",
                 "X-KDE-DBUS-Restricted-Interfaces", "org.kde.KWin.ScreenShot2")):
            with open(os.path.join(applications, f"vexo-{name}.desktop"), "w") as file:
                file.write(KWIN_TOOL_ENTRY.format(name=name, exec=argv, key=key,
                                                  interface=interface))
        self.chown_tree(self.root)
        # KWin reads those entries from KDE's service cache: built before KWin starts, it holds
        # them from KWin's first question on.
        self.run(["kbuildsycoca5", "--noincremental"], timeout=90)
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        os.chmod("/tmp/.X11-unix", 0o1777)
        socket = f"vexo-kwin-{os.getpid()}"
        # The bus starts Plasma's services with its environment: they must find the compositor.
        self.start_session_bus(dict(KDE_WAYLAND_ENV, WAYLAND_DISPLAY=socket))
        env = self.desktop_env(KDE_WAYLAND_ENV)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = stand_in_system_bus(self, env)
        started = time.monotonic()
        compositor = self.spawn("kwin", [kwin, "--virtual", "--xwayland", "--socket", socket,
                                         "--width", "1024", "--height", "768"],
                                env=env, cwd=self.root)
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, socket)), 30,
                   "KWin's Wayland socket")
        self.wayland_display = socket
        # KWin's XWayland takes the first free display.
        self.display = wait_until(lambda: xwayland_display(compositor.pid), 30,
                                  "KWin's XWayland")
        self.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                  "/org/freedesktop/DBus", "--method",
                  "org.freedesktop.DBus.UpdateActivationEnvironment",
                  f"{{'DISPLAY': '{self.display}'}}"])
        env = self.desktop_env(KDE_WAYLAND_ENV)
        env.update(DBUS_SYSTEM_BUS_ADDRESS=env_system_bus(self), QT_QPA_PLATFORM="wayland")
        self.spawn("plasmashell", ["plasmashell", "--no-respawn"], env=env, cwd=self.root)
        self.wait_sni_host(90)
        return time.monotonic() - started

    def kwin_screen(self):
        """The screen as KWin composes it: a PPM file's path."""
        path = os.path.join(self.root, "kwin-screen.ppm")
        result = self.run([self.kwin_python, self.kwin_shot, path], timeout=60, PYTHONHOME="/usr")
        if result.returncode != 0:
            raise AssertionError(f"KWin's screenshot failed: {result.stderr}")
        return path

    def kwin_input(self, *steps):
        """Real pointer input through KWin: "move X Y", "press B", "release B", "wait MS"."""
        result = self.run([self.fake_input, *steps])
        if result.returncode != 0:
            raise AssertionError(f"fake_input {' '.join(steps)}: {result.stderr}")


DEBIAN_PYTHON = "/usr/bin/python3"


def env_system_bus(rig):
    return "unix:path=" + os.path.join(rig.runtime, "system_bus")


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
