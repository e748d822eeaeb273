# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""One test's private world: a folder of its own with a copy of the program, the parts it is
made of (its desktop, session bus, audio server and the probes on them), and every process ended
by its PID at the end."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from .audio.servers import AudioServer
from .bus import SessionBus
from .desktops.xvfb import Xvfb
from .processes import Processes
from .sni import StatusNotifierHost
from .waits import say
from .x11 import Screen

# The leak check's suppressions for the program, beside this file; each rig hands a copy to the
# program, since the program may run as a user that cannot read the checkout.
LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")

# What a failing test shows of each log: the end of it, where the failure is.
LOG_LINES_SHOWN = 400


class Paths:
    """The program and the helper tools a rig copies into its folder, unless a rig is given
    others. Set from a test's command line by rig.main()."""
    program = None
    xclose = None
    fake_input = None


class Rig(Processes):
    """One test's private world. Use as a context manager, or call stop() in a finally.

    A rig owns its processes and has its parts, each started by the test as it needs them:
        desktop   the desktop the rig was made with (see desktops/): its display and hosts
        bus       the session bus, none until bus.start()
        audio     the audio server, none until audio.start_pulseaudio() or start_pipewire()
        screen    the program's windows, the screen's pixels, clicks and keys on the X display
        sni       the bell as a StatusNotifierItem host sees it on the bus"""

    def __init__(self, test_name="e2e", program=None, xclose=None, desktop=Xvfb):
        """program: the executable copied into the rig's folder as `exe` (default: the one
        rig.main() took from the command line; none gives only the desktop, for a caller that
        runs a program of its own in its own place). xclose: the tool that plays a window
        manager's close button. desktop: the class of the desktop (rig.desktops) the test
        runs."""
        Processes.__init__(self)
        program = program or Paths.program
        xclose = xclose or Paths.xclose
        self.root = tempfile.mkdtemp(prefix=f"vexo-e2e-{test_name}-")
        self.folder = os.path.join(self.root, "app")
        self.runtime = os.path.join(self.root, "run")
        self.home = os.path.join(self.root, "home")
        self.tools = os.path.join(self.root, "tools")
        for path in (self.folder, self.runtime, self.home, self.tools):
            os.makedirs(path, mode=0o700)
        # Everything the test's processes run or read lies in this folder, which belongs to
        # whoever runs them: nothing is read from the checkout or the build, which may be
        # private to the user who made them.
        self.exe = os.path.join(self.folder, "vexo-alarm")
        self.program = program
        if program:
            shutil.copy2(program, self.exe)
        self.xclose = os.path.join(self.tools, "xclose") if xclose else None
        if xclose:
            shutil.copy2(xclose, self.xclose)
        self.lsan_suppressions = os.path.join(self.tools, "lsan.supp")
        shutil.copyfile(LSAN_SUPPRESSIONS, self.lsan_suppressions)
        self.alarms_path = os.path.join(self.folder, "Alarms.alm")
        self.ini_path = self.exe + ".INI"
        # (name, uid, gid) of the unprivileged user that runs this test's session, if any.
        self.user = None
        self.app = None
        self.app_log = os.path.join(self.root, "vexo-alarm.log")
        self.desktop = desktop(self)
        self.bus = SessionBus(self)
        self.audio = AudioServer(self)
        self.screen = Screen(self)
        self.sni = StatusNotifierHost(self)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        self.stop(failed=kind is not None)
        return False

    def base_env(self, **variables):
        """The environment of every process the rig starts: the test's own display, bus, audio
        server, home and runtime folder, and nothing of the caller's session. Further variables
        are set (or, given as None, removed)."""
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "LC_ALL": "C",
            "TZ": os.environ.get("TZ", ""),
            # Without a bus of the test's own, none: Qt would otherwise start a session bus
            # daemon that outlives the test.
            "DBUS_SESSION_BUS_ADDRESS": self.bus.address or "disabled:",
            # GTK hosts would start the accessibility bus, which outlives them.
            "NO_AT_BRIDGE": "1",
        }
        if not env["TZ"]:
            del env["TZ"]
        env.update(self.desktop.variables())
        if self.audio.socket:
            env["PULSE_SERVER"] = f"unix:{self.audio.socket}"
        else:
            # No audio server of ours: make sure no other one is reached either.
            env["PULSE_SERVER"] = f"unix:{os.path.join(self.runtime, 'no-pulse')}"
        for name, value in variables.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def run(self, argv, timeout=45, **variables):
        """Runs a tool on the test's display, bus and session, as the session's user if any (a
        session bus takes only its own user), with further variables in its environment."""
        kwargs = {}
        if self.user:
            kwargs.update(user=self.user[1], group=self.user[2], extra_groups=[])
        return subprocess.run(argv, env=self.base_env(**variables), capture_output=True,
                              text=True, timeout=timeout, **kwargs)

    # The program.

    def start_app(self, platform="xcb", **variables):
        """The program as a user starts it; platform None leaves Qt's platform to the program.
        Further variables are set (or, given as None, removed) in its environment."""
        if not self.program:
            raise RuntimeError("this rig was made without a program")
        self.app = self.spawn("vexo-alarm", [self.exe], env=self.app_env(platform, **variables),
                              cwd=self.root)
        return self.app

    def start_with_alarm(self, lines, ready, lead, start=None):
        """Starts the program (start_app(), or start()) with an alarm `lead` seconds ahead and
        returns the alarm's time once ready() has returned: the program up as the test needs it.
        lines(alarm) gives the alarms file's bytes. The alarm only rings on its exact second, so
        a machine so busy that the program came up less than a second before it closes the
        program and tries again, twice, each time with three times the lead."""
        for _ in range(3):
            alarm = int(time.time()) + lead
            self.write_alarms(lines(alarm))
            (start or self.start_app)()
            ready()
            if time.time() < alarm - 1:
                return alarm
            say(f"the program came up too late for its alarm {lead} s ahead; again, later")
            self.screen.close_main_window()
            self.assert_exit_ok()
            lead *= 3
        raise AssertionError("the program never came up ahead of its alarm")

    def app_env(self, platform="xcb", **variables):
        """The environment start_app gives the program."""
        if platform:
            variables = {"QT_QPA_PLATFORM": platform, **variables}
        env = self.base_env(**variables)
        # The test build has the sanitizers in: a leak or a memory error fails the exit code.
        env["ASAN_OPTIONS"] = "detect_leaks=1"
        options = ["suppressions=" + self.lsan_suppressions]
        if (env.get("DBUS_SESSION_BUS_ADDRESS", "disabled:") != "disabled:"
                or self.desktop.wayland_display):
            # Qt D-Bus and Qt's Wayland back-end keep a few allocations to the end; suppressions
            # name them by their stacks, which only the slow unwinder can walk through Qt's
            # frames (it costs some seconds of start, so it is used only where they happen).
            options.append("fast_unwind_on_malloc=0")
        env["LSAN_OPTIONS"] = ":".join(options)
        return env

    def wait_app_exit(self, timeout=45):
        try:
            return self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {timeout} s")

    def assert_exit_ok(self, timeout=45):
        """The program ended by itself with exit code 0 (a sanitizer report would change it)."""
        code = self.wait_app_exit(timeout)
        if code != 0:
            raise AssertionError(f"exit code {code}:\n{self.app_output()}")

    def app_output(self):
        return self.log("vexo-alarm")

    # Files beside the program.

    def write_alarms(self, data):
        with open(self.alarms_path, "wb") as file:
            file.write(data)
        self.chown_tree(self.alarms_path)

    def write_ini(self, data):
        with open(self.ini_path, "wb") as file:
            file.write(data)
        self.chown_tree(self.ini_path)

    def read(self, path):
        with open(path, "rb") as file:
            return file.read()

    # The test's user.

    def become_user(self):
        """Creates an unprivileged user for this test and hands it the test's folder; the
        processes started from now on run as that user."""
        name = f"vexo-e2e-{os.getpid()}"
        result = subprocess.run(["useradd", "--system", "--user-group", "--no-create-home",
                                 "--home-dir", self.home, "--shell", "/usr/sbin/nologin", name],
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise AssertionError(f"useradd: {result.stderr}")
        import pwd
        entry = pwd.getpwnam(name)
        self.user = (name, entry.pw_uid, entry.pw_gid)
        self.chown_tree(self.root)

    def chown_tree(self, top):
        """Hands a file, or a folder with all in it, to the test's session user, if any."""
        if not self.user:
            return
        os.chown(top, self.user[1], self.user[2], follow_symlinks=False)
        for folder, dirs, files in os.walk(top):
            for entry in [folder] + [os.path.join(folder, n) for n in dirs + files]:
                os.chown(entry, self.user[1], self.user[2], follow_symlinks=False)

    # The end.

    def stop(self, failed=False):
        """Ends every process started here, newest first, then whatever they started in turn
        (a bus's services, a compositor's XWayland), and the test's user; fails when a process
        would not end. A failed test's logs are shown (the program's stderr and each host's)
        and its folder is kept."""
        if failed and self.desktop.display and not self.desktop.wayland_display:
            # What the screen showed when the test failed, beside the logs.
            try:
                self.screen.screenshot("at-failure")
            except (OSError, subprocess.SubprocessError):
                pass
        left = self.end_all()
        if self.user:
            result = subprocess.run(["userdel", self.user[0]], capture_output=True, text=True)
            if result.returncode != 0:
                left.append(f"the user {self.user[0]}: {result.stderr.strip()}")
            self.user = None
        if failed or left:
            self.show_logs()
        if failed or left or os.environ.get("VEXO_E2E_KEEP"):
            say(f"kept for inspection: {self.root}")
        else:
            shutil.rmtree(self.root, ignore_errors=True)
        if left:
            raise AssertionError("processes that would not end: " + ", ".join(left))

    def show_logs(self):
        """Prints the end of every log under the rig's folder (those of a rig started inside
        it too): the program's stderr and each host's output."""
        for folder, dirs, files in sorted(os.walk(self.root)):
            dirs.sort()
            for name in sorted(n for n in files if n.endswith(".log")):
                path = os.path.join(folder, name)
                with open(path, "rb") as log:
                    lines = log.read().decode(errors="replace").splitlines()
                shown = lines[-LOG_LINES_SHOWN:]
                cut = (f", its last {len(shown)} of {len(lines)} lines"
                       if len(shown) < len(lines) else "")
                print(f"----- {os.path.relpath(path, self.root)}{cut} -----", file=sys.stderr)
                print("\n".join(shown) if shown else "(empty)", file=sys.stderr, flush=True)
