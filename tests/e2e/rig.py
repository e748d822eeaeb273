"""The end-to-end rig: a private X display, tray host, window manager and audio server for one
test, the program copied into a fresh folder of its own, and the probes the tests look through
(windows, screenshots, a recording of the sound card's output).

Every process the rig starts is remembered by its PID and ended in `Rig.stop()`, which reports any
that would not go. Nothing here touches a display, audio server or session bus that the test did
not start itself.
"""

import argparse
import array
import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

# Set from the command line by main().
BINARY = None
XCLOSE = None

TRAYER = ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
          "--height", "24", "--SetDockType", "true", "--transparent", "false"]

# xfce4-panel's settings: one panel along the top whose only plugin is the notification area. The
# first icon in it sits near (12, 15).
XFCE_PANEL_XML = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="icon-size" type="uint" value="16"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""
XFCE_ICON_AT = (12, 15)

# waybar with its notification area (a StatusNotifierItem host and watcher) only.
WAYBAR_CONFIG = """{"layer": "top", "position": "top", "height": 26, "modules-right": ["tray"],
 "tray": {"icon-size": 16, "spacing": 4}}
"""

LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")

SNI_WATCHER = "org.kde.StatusNotifierWatcher"
SNI_ITEM = "org.kde.StatusNotifierItem"

YELLOW, OLIVE = "#FFFF00", "#808000"
RED, DARK_RED = "#FF0000", "#800000"

RATE = 48000


def main():
    """Runs the unittest cases of the calling script with --binary and --xclose taken off the
    command line."""
    global BINARY, XCLOSE
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--xclose", required=True)
    args, rest = parser.parse_known_args()
    BINARY = os.path.abspath(args.binary)
    XCLOSE = os.path.abspath(args.xclose)
    # A test stopped from outside (ctest's timeout) still ends what its rig started.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def time_text(wall_time):
    """The clock's text for a wall-clock second under LC_ALL=C: alarm keys must equal it."""
    return time.strftime("%H:%M:%S", time.localtime(wall_time)).encode()


def say(text):
    """A measured figure or a finding: shown in the ctest log, never asserted against a goal."""
    print(text, file=sys.stderr, flush=True)


def wait_until(probe, timeout, what, interval=0.05):
    """Polls probe until it gives a true value, which it returns; fails the test after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def poll(probe, timeout, interval=0.05):
    """Like wait_until, but gives None instead of failing, so that a test can measure on and
    report every finding before it fails."""
    try:
        return wait_until(probe, timeout, "", interval)
    except AssertionError:
        return None


class _Xlib:
    """The few X calls that no command-line tool answers or times well enough: who owns a
    selection, and a mouse press through XTEST whose moment is known to the millisecond (xdotool
    spends some 15 ms starting and holds a click's button for 100 ms)."""

    def __init__(self):
        lib = ctypes.CDLL("libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XGetSelectionOwner.restype = ctypes.c_ulong
        lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.lib = lib
        self._xtst = None

    def _open(self, display):
        handle = self.lib.XOpenDisplay(display.encode())
        if not handle:
            raise AssertionError(f"cannot open display {display}")
        return handle

    def selection_owned(self, display, selection):
        try:
            handle = self._open(display)
        except AssertionError:
            return False
        try:
            atom = self.lib.XInternAtom(handle, selection.encode(), 0)
            return self.lib.XGetSelectionOwner(handle, atom) != 0
        finally:
            self.lib.XCloseDisplay(handle)

    def timed_click(self, display, x, y, button=1):
        """Moves the pointer to (x, y) and clicks; returns the wall time once the X server has
        taken the press."""
        if self._xtst is None:
            xtst = ctypes.CDLL("libXtst.so.6")
            xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                  ctypes.c_int, ctypes.c_ulong]
            xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                  ctypes.c_ulong]
            self._xtst = xtst
        handle = self._open(display)
        try:
            self._xtst.XTestFakeMotionEvent(handle, -1, x, y, 0)
            self.lib.XSync(handle, 0)
            self._xtst.XTestFakeButtonEvent(handle, button, 1, 0)
            self.lib.XSync(handle, 0)
            pressed = time.time()
            self._xtst.XTestFakeButtonEvent(handle, button, 0, 0)
            self.lib.XSync(handle, 0)
            return pressed
        finally:
            self.lib.XCloseDisplay(handle)


_xlib = None
_subreaper = False
# The PIDs that a live rig started and still tracks: never taken for orphans.
_tracked = set()


def _become_subreaper():
    """Makes this process the one that inherits the orphans of the processes it starts (a bus's
    services, daemons that fork), so that stop() finds and ends them too."""
    global _subreaper
    if not _subreaper:
        libc = ctypes.CDLL(None, use_errno=True)
        PR_SET_CHILD_SUBREAPER = 36
        if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")
        _subreaper = True


def _children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as file:
                stat = file.read()
        except OSError:
            continue
        # The name in brackets may hold spaces; the parent's PID is the second field after it.
        fields = stat[stat.rfind(")") + 2:].split()
        if int(fields[1]) == pid:
            found.append((int(entry), stat[stat.find("(") + 1:stat.rfind(")")], fields[0]))
    return found


def _end_orphans():
    """Ends the processes that the rig's processes left behind (they are this process's children
    now), each by its PID, and reaps them. Returns those that would not end."""
    left = []
    if not _subreaper:
        return left
    orphans = [(pid, name) for pid, name, state in _children(os.getpid())
               if pid not in _tracked]
    for pid, name in orphans:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    for pid, name in orphans:
        deadline = time.monotonic() + 5
        while True:
            try:
                done, _ = os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                break
            if done:
                break
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                try:
                    os.waitpid(pid, 0)
                except ChildProcessError:
                    pass
                left.append(f"{name} ({pid}, killed)")
                break
            time.sleep(0.02)
    return left


def _terminate(process):
    """Ends one process the rig started (SIGTERM, then SIGKILL) and stops tracking it; False when
    it would not end even then."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                return False
    _tracked.discard(process.pid)
    return True


def _x():
    global _xlib
    if _xlib is None:
        _xlib = _Xlib()
    return _xlib


def _selection_owned(display, selection):
    return _x().selection_owned(display, selection)


class Window:
    """A top-level window as xwininfo and xprop see it."""

    def __init__(self, wid, x, y, width, height, viewable, dialog):
        self.id, self.x, self.y = wid, x, y
        self.width, self.height = width, height
        self.viewable, self.dialog = viewable, dialog

    def __repr__(self):
        kind = "dialog" if self.dialog else "window"
        state = "viewable" if self.viewable else "unmapped"
        return f"<{kind} {self.id} {self.width}x{self.height}+{self.x}+{self.y} {state}>"


class Recording:
    """A mono 16-bit recording of the null sink and the wall-clock time of its first sample.

    parec's first samples do not come when it starts: an idle null sink hands out nothing for up
    to 2 s. So the time of the first sample is worked out afterwards, twice: from the moment the
    recorder was stopped less the file's length, and from the file's growth watched while it
    recorded (each probe: time of the probe less the length written by then). Data reaches the
    file after it was captured, so both figures are upper bounds of the true time, and times of
    sounds computed from them are late if anything (by at most the sink's 10 ms blocks the other
    way). Their difference shows how far the mapping can be trusted."""

    def __init__(self, path, samples, from_stop, from_probes):
        self.path = path
        self.samples = samples
        self.from_stop = from_stop
        self.from_probes = from_probes
        known = [t for t in (from_stop, from_probes) if t is not None]
        self.first_sample_time = min(known)
        self.disagreement = max(known) - min(known)

    def _rms(self, start, size):
        total = 0
        for value in self.samples[start:start + size]:
            total += value * value
        return (total / size) ** 0.5

    def onset(self, threshold=1000.0, after=0.0):
        """Seconds into the file of the first 1 ms block louder than threshold (RMS), at or
        after the offset `after`; None when there is none."""
        size = RATE // 1000
        first = max(0, int(after * RATE)) // size * size
        for start in range(first, len(self.samples) - size + 1, size):
            if self._rms(start, size) > threshold:
                return start / RATE
        return None

    def quiet_blocks(self, start, end, threshold=1000.0):
        """How many of the 1 ms blocks between two offsets are quieter than threshold, and how
        many blocks there are."""
        size = RATE // 1000
        first, last = int(start * RATE), min(int(end * RATE), len(self.samples))
        quiet = total = 0
        for block in range(first, last - size + 1, size):
            total += 1
            quiet += self._rms(block, size) <= threshold
        return quiet, total

    def last_sound(self, threshold=200, after=0.0):
        """Seconds into the file just past the last sample louder than threshold, at or after
        the offset `after`; None when all is quiet there."""
        first = max(0, int(after * RATE))
        for index in range(len(self.samples) - 1, first - 1, -1):
            if abs(self.samples[index]) > threshold:
                return (index + 1) / RATE
        return None

    def first_sound(self, threshold=200, after=0.0):
        """Seconds into the file of the first sample louder than threshold, at or after the
        offset `after`; None when all is quiet there."""
        for index in range(max(0, int(after * RATE)), len(self.samples)):
            if abs(self.samples[index]) > threshold:
                return index / RATE
        return None

    def largest_step(self, start, end):
        """The largest change between two neighbouring samples from one offset to another: a
        wave cut short, or joined out of phase, jumps far more than a whole one moves."""
        first, last = max(1, int(start * RATE)), min(int(end * RATE), len(self.samples))
        return max((abs(self.samples[i] - self.samples[i - 1]) for i in range(first, last)),
                   default=0)

    def peak(self, start, end):
        first, last = max(0, int(start * RATE)), min(int(end * RATE), len(self.samples))
        return max((abs(v) for v in self.samples[first:last]), default=0)

    def has_gap(self, start, end, length=0.003, threshold=200):
        """Whether a stretch of at least length seconds of near silence lies between two
        offsets."""
        first, last = max(0, int(start * RATE)), min(int(end * RATE), len(self.samples))
        run = 0
        for value in self.samples[first:last]:
            run = run + 1 if abs(value) <= threshold else 0
            if run >= length * RATE:
                return True
        return False

    def duration(self):
        return len(self.samples) / RATE

    def wall(self, offset):
        return self.first_sample_time + offset

    def offset(self, wall_time):
        return wall_time - self.first_sample_time

    def rough_frequency(self, start, duration):
        """sox's estimate of the pitch over a stretch of the recording."""
        result = subprocess.run(
            ["sox", self.path, "-n", "trim", f"{start:.4f}", f"{duration:.4f}", "stat"],
            capture_output=True, text=True, timeout=30)
        for line in result.stderr.splitlines():
            if line.startswith("Rough   frequency:"):
                return float(line.split(":")[1])
        raise AssertionError(f"sox gave no frequency:\n{result.stderr}")


def read_wav(path):
    """The 16-bit samples of a WAV file and the offset of its first sample in the file. The
    chunk sizes in the header are not trusted, since a recorder that is stopped may leave them
    unset."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise AssertionError(f"{path} is no WAV file")
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        if chunk == b"fmt ":
            channels = int.from_bytes(data[pos + 10:pos + 12], "little")
            rate = int.from_bytes(data[pos + 12:pos + 16], "little")
            bits = int.from_bytes(data[pos + 22:pos + 24], "little")
            if (channels, rate, bits) != (1, RATE, 16):
                raise AssertionError(f"unexpected WAV format {channels} ch {rate} Hz {bits} bit")
        if chunk == b"data":
            body = data[pos + 8:]
            body = body[:len(body) // 2 * 2]
            samples = array.array("h")
            samples.frombytes(body)
            if sys.byteorder != "little":
                samples.byteswap()
            return samples, pos + 8
        pos += 8 + size + (size & 1)
    raise AssertionError(f"{path} has no data chunk")


class Recorder:
    """parec on the null sink's monitor, writing a WAV file."""

    def __init__(self, process, path):
        self.process = process
        self.path = path
        self._probes = []  # (wall time, file size)

    def _size(self):
        try:
            return os.path.getsize(self.path)
        except OSError:
            return 0

    def probe(self):
        """Notes how far the file has grown by now; call it often while waiting."""
        self._probes.append((time.time(), self._size()))

    def wait_flowing(self, timeout=6.0):
        """Waits until samples arrive in real time (the idle sink's stall is over)."""
        def flowing():
            self.probe()
            return self._size() > 16384
        wait_until(flowing, timeout, "the recorder to receive samples", interval=0.02)

    def sleep_until(self, wall_time):
        """Sleeps until wall_time, probing the file meanwhile."""
        while time.time() < wall_time:
            self.probe()
            time.sleep(min(0.02, max(0.0, wall_time - time.time())))

    def stop(self):
        stopped = time.time()
        self.process.send_signal(signal.SIGINT)
        self.process.wait(timeout=10)
        samples, data_offset = read_wav(self.path)
        from_stop = stopped - len(samples) / RATE
        # Probes taken before the first sample arrived say nothing.
        flowing = [(t, size) for t, size in self._probes if size > data_offset + 4096]
        from_probes = (min(t - (size - data_offset) / 2 / RATE for t, size in flowing)
                       if flowing else None)
        return Recording(self.path, samples, from_stop, from_probes)


class Rig:
    """One test's private world. Use as a context manager, or call stop() in a finally."""

    def __init__(self, test_name="e2e", copy_program=True):
        """copy_program=False gives only the desktop (display, hosts, servers), for a caller
        that runs a program of its own on it, in its own place."""
        if copy_program and not BINARY:
            raise RuntimeError("rig.main() was not called")
        self.root = tempfile.mkdtemp(prefix=f"vexo-e2e-{test_name}-")
        self.folder = os.path.join(self.root, "app")
        self.runtime = os.path.join(self.root, "run")
        self.home = os.path.join(self.root, "home")
        for path in (self.folder, self.runtime, self.home):
            os.makedirs(path, mode=0o700)
        self.exe = os.path.join(self.folder, "vexo-alarm")
        if copy_program:
            shutil.copy2(BINARY, self.exe)
        self.alarms_path = os.path.join(self.folder, "Alarms.alm")
        self.ini_path = self.exe + ".INI"
        self.display = None
        self.pulse_socket = None
        self.bus_address = None
        self.wayland_display = None
        self.swaysock = None
        # (name, uid, gid) of the unprivileged user that runs this test's session, if any.
        self.user = None
        self._processes = []  # (name, Popen), in start order
        self.app = None
        self.app_log = os.path.join(self.root, "vexo-alarm.log")

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        self.stop(failed=kind is not None)
        return False

    # Processes.

    def _spawn(self, name, argv, env=None, **kwargs):
        """Starts a process with its output in <name>.log under the test's folder; as the test's
        session user when there is one."""
        _become_subreaper()
        if self.user:
            kwargs.update(user=self.user[1], group=self.user[2], extra_groups=[])
        # A session of its own, so that a Ctrl+C meant for ctest reaches the rig, not each child.
        with open(os.path.join(self.root, f"{name}.log"), "ab") as log:
            process = subprocess.Popen(argv, env=env, start_new_session=True,
                                       stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT, **kwargs)
        self._processes.append((name, process))
        _tracked.add(process.pid)
        return process

    def _read_ready_line(self, name, argv, env, timeout=15):
        """Starts a process that writes one line to a file descriptor once it serves (Xvfb's
        display number, dbus-daemon's address) and returns that line."""
        read_end, write_end = os.pipe()
        try:
            self._spawn(name, [arg.replace("{fd}", str(write_end)) for arg in argv], env=env,
                        pass_fds=(write_end,))
        finally:
            os.close(write_end)
        line = b""
        deadline = time.monotonic() + timeout
        while not line.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 256)
            if not chunk:
                break
            line += chunk
        os.close(read_end)
        if not line.endswith(b"\n"):
            raise AssertionError(f"{name} did not start: {self.log(name)}")
        return line.strip().decode()

    def _base_env(self):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "LC_ALL": "C",
            "TZ": os.environ.get("TZ", ""),
            # Without a bus of the test's own, none: Qt would otherwise start a session bus
            # daemon that outlives the test.
            "DBUS_SESSION_BUS_ADDRESS": self.bus_address or "disabled:",
            # GTK hosts would start the accessibility bus, which outlives them.
            "NO_AT_BRIDGE": "1",
        }
        if not env["TZ"]:
            del env["TZ"]
        if self.display:
            env["DISPLAY"] = self.display
        if self.wayland_display:
            env["WAYLAND_DISPLAY"] = self.wayland_display
        if self.swaysock:
            env["SWAYSOCK"] = self.swaysock
        if self.pulse_socket:
            env["PULSE_SERVER"] = f"unix:{self.pulse_socket}"
        else:
            # No audio server of ours: make sure no other one is reached either.
            env["PULSE_SERVER"] = f"unix:{os.path.join(self.runtime, 'no-pulse')}"
        return env

    def start_display(self):
        """Xvfb on a display number that it picks itself, so that parallel tests never meet."""
        # -noreset: the server would otherwise reset whenever its last client leaves, and refuse
        # the next one (a probe, then the tray host) while it does.
        number = self._read_ready_line(
            "xvfb", ["Xvfb", "-displayfd", "{fd}", "-screen", "0", "1024x768x24", "-nolisten",
                     "tcp", "-noreset"], self._base_env())
        if not number.isdigit():
            raise AssertionError(f"Xvfb did not start: {self.log('xvfb')}")
        # Xvfb writes the number only once it accepts connections.
        self.display = ":" + number
        return self.display

    def start_session_bus(self):
        """A private D-Bus session bus; the processes started after it use it."""
        path = os.path.join(self.runtime, "bus")
        self.bus_address = self._read_ready_line(
            "dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                     f"--address=unix:path={path}", "--print-address={fd}"], self._base_env())
        return self.bus_address

    def start_tray(self, wait=True):
        """trayer: an XEmbed notification area."""
        self._spawn("trayer", TRAYER, env=self._base_env())
        if wait:
            self.wait_xembed_tray()

    def wait_xembed_tray(self, timeout=10):
        wait_until(lambda: _selection_owned(self.display, "_NET_SYSTEM_TRAY_S0"), timeout,
                   "the tray host to own the tray selection")

    def start_xfce_panel(self, wait=True):
        """xfce4-panel with one top panel holding only its notification area: an XEmbed tray,
        and on the session bus (start_session_bus first) a StatusNotifierItem host with its
        watcher. Its settings come through xfconfd, which the bus starts."""
        folder = os.path.join(self.home, ".config", "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "xfce4-panel.xml"), "w") as file:
            file.write(XFCE_PANEL_XML)
        self._chown_tree(os.path.join(self.home, ".config"))
        self._spawn("xfce4-panel", ["xfce4-panel", "--disable-wm-check"], env=self._base_env())
        if wait:
            self.wait_xembed_tray(20)
            if self.bus_address:
                self.wait_sni_host(20)

    def start_sway(self):
        """A headless sway session with XWayland, run by an unprivileged user of the test's own
        (sway refuses root): every process started afterwards runs as that user, on its Wayland
        display, with DISPLAY set to its XWayland server."""
        self._become_user()
        config = os.path.join(self.root, "sway.config")
        with open(config, "w") as file:
            file.write("xwayland enable\n"
                       "output HEADLESS-1 resolution 1024x768\n"
                       "default_border normal\n")
        # XWayland places its socket here; an X server makes the folder where none is yet.
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        os.chmod("/tmp/.X11-unix", 0o1777)
        env = self._base_env()
        env.pop("DISPLAY", None)
        env.update(WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        self._spawn("sway", ["sway", "-c", config], env=env)

        def ready():
            sockets = [n for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")]
            waylands = [n for n in os.listdir(self.runtime)
                        if n.startswith("wayland-") and not n.endswith(".lock")]
            if not (sockets and waylands):
                return None
            return os.path.join(self.runtime, sockets[0]), waylands[0]
        self.swaysock, self.wayland_display = wait_until(ready, 20, "sway to serve")
        wait_until(lambda: self.swaymsg("-t", "get_version").returncode == 0, 10,
                   "sway's IPC to answer")
        # Sway's XWayland display, as the programs it starts see it. It is known only once sway
        # has set it up, after its configuration's own exec lines ran.
        display_file = os.path.join(self.runtime, "xwayland-display")

        def display():
            self.swaymsg("exec", f"printf %s \"$DISPLAY\" > {display_file}")
            time.sleep(0.1)
            try:
                with open(display_file) as file:
                    return file.read().strip()
            except FileNotFoundError:
                return None
        self.display = wait_until(display, 10, "sway's XWayland display")

    def start_waybar(self, wait=True):
        """waybar on the sway session with only its notification area (StatusNotifierItem,
        host and watcher on the session bus)."""
        folder = os.path.join(self.home, ".config", "waybar")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "config"), "w") as file:
            file.write(WAYBAR_CONFIG)
        self._chown_tree(os.path.join(self.home, ".config"))
        env = self._base_env()
        env.pop("DISPLAY", None)
        self._spawn("waybar", ["waybar"], env=env)
        if wait:
            self.wait_sni_host(20)

    def start_window_manager(self):
        env = self._base_env()
        self._spawn("openbox", ["openbox", "--sm-disable"], env=env)
        wait_until(lambda: _selection_owned(self.display, "WM_S0"), 10,
                   "the window manager to take over the screen")

    def start_audio(self):
        """A PulseAudio server of our own with a null sink whose monitor the tests record."""
        env = self._base_env()
        self._spawn("pulseaudio", [
            "pulseaudio", "-n", "--daemonize=no", "--system=no", "--use-pid-file=no",
            "--exit-idle-time=-1", "--disallow-exit", "--log-target=stderr",
            "--load=module-null-sink sink_name=null",
            "--load=module-native-protocol-unix auth-anonymous=1",
        ], env=env)
        socket_path = os.path.join(self.runtime, "pulse", "native")
        self.pulse_socket = socket_path
        wait_until(lambda: os.path.exists(socket_path)
                   and self._run(["pactl", "info"]).returncode == 0, 15,
                   "the audio server to answer")

    def process(self, name):
        """The newest process of that name that the rig started, or None."""
        found = [process for each, process in self._processes if each == name]
        return found[-1] if found else None

    def end(self, process):
        """Ends one process the rig started (SIGTERM, then SIGKILL) and forgets it."""
        if not _terminate(process):
            raise AssertionError(f"process {process.pid} would not end")
        self._processes = [(n, p) for n, p in self._processes if p is not process]

    def start_busy_loops(self, count=2):
        """Busy loops at the lowest priority, enough to keep every core busy: a user's
        background work that must not starve the program."""
        for _ in range(count):
            self._spawn("busy", ["nice", "-n", "19", "sh", "-c", "while :; do :; done"],
                        env=self._base_env())

    def start_pipewire(self):
        """PipeWire with its session manager and its PulseAudio server, with a null sink made
        the default sink (PipeWire's own default is a dummy one that no recorder can hear).
        WirePlumber needs a session bus: one is started unless the test has one."""
        if not self.bus_address:
            self.start_session_bus()
        env = self._base_env()
        for name in ("pipewire", "wireplumber", "pipewire-pulse"):
            self._spawn(name, [name], env=env)
            if name == "pipewire":
                wait_until(lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")), 15,
                           "PipeWire to serve")
        self.pulse_socket = os.path.join(self.runtime, "pulse", "native")
        wait_until(lambda: os.path.exists(self.pulse_socket)
                   and self._run(["pactl", "info"]).returncode == 0, 15,
                   "pipewire-pulse to answer")
        for command in (["load-module", "module-null-sink", "sink_name=null"],
                        ["set-default-sink", "null"]):
            result = self._run(["pactl", *command])
            if result.returncode != 0:
                raise AssertionError(f"pactl {' '.join(command)}: {result.stderr}")
        wait_until(lambda: "Default Sink: null" in self._run(["pactl", "info"]).stdout, 10,
                   "the null sink to be the default sink")

    def start_app(self, platform="xcb", **variables):
        """The program as a user starts it; platform None leaves Qt's platform to the program.
        Further variables are set (or, given as None, removed) in its environment."""
        self.app = self._spawn("vexo-alarm", [self.exe], env=self.app_env(platform, **variables),
                               cwd=self.root)
        return self.app

    def app_env(self, platform="xcb", **variables):
        """The environment start_app gives the program."""
        env = self._base_env()
        if platform:
            env["QT_QPA_PLATFORM"] = platform
        for name, value in variables.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        # The test build has the sanitizers in: a leak or a memory error fails the exit code.
        env["ASAN_OPTIONS"] = "detect_leaks=1"
        options = ["suppressions=" + LSAN_SUPPRESSIONS]
        if env["DBUS_SESSION_BUS_ADDRESS"] != "disabled:" or self.wayland_display:
            # Qt D-Bus and Qt's Wayland back-end keep a few allocations to the end; suppressions
            # name them by their stacks, which only the slow unwinder can walk through Qt's
            # frames (it costs some seconds of start, so it is used only where they happen).
            options.append("fast_unwind_on_malloc=0")
        env["LSAN_OPTIONS"] = ":".join(options)
        return env

    def start_recorder(self, path):
        """Starts parec on the null sink's monitor; see Recording for what its times mean."""
        process = self._spawn("parec", [
            "parec", "-d", "null.monitor", "--latency-msec=10", "--rate=48000",
            "--channels=1", "--format=s16le", "--file-format=wav", path], env=self._base_env())
        return Recorder(process, path)

    def stop(self, failed=False):
        """Ends every process started here, newest first, then whatever they started in turn
        (a bus's services, a compositor's XWayland), and the test's user; fails when a process
        would not end."""
        if failed and self.display and not self.wayland_display:
            # What the screen showed when the test failed, beside the logs.
            try:
                self.screenshot("at-failure")
            except (OSError, subprocess.SubprocessError):
                pass
        left = []
        for name, process in reversed(self._processes):
            if not _terminate(process):
                left.append(f"{name} ({process.pid})")
        self._processes.clear()
        left += _end_orphans()
        if self.user:
            result = subprocess.run(["userdel", self.user[0]], capture_output=True, text=True)
            if result.returncode != 0:
                left.append(f"the user {self.user[0]}: {result.stderr.strip()}")
            self.user = None
        if failed or os.environ.get("VEXO_E2E_KEEP"):
            say(f"kept for inspection: {self.root}")
        else:
            shutil.rmtree(self.root, ignore_errors=True)
        if left:
            raise AssertionError("processes that would not end: " + ", ".join(left))

    def _become_user(self):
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
        self._chown_tree(self.root)

    def _chown_tree(self, top):
        """Hands a file, or a folder with all in it, to the test's session user, if any."""
        if not self.user:
            return
        os.chown(top, self.user[1], self.user[2], follow_symlinks=False)
        for folder, dirs, files in os.walk(top):
            for entry in [folder] + [os.path.join(folder, n) for n in dirs + files]:
                os.chown(entry, self.user[1], self.user[2], follow_symlinks=False)

    def wait_app_exit(self, timeout=15):
        try:
            return self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {timeout} s:\n{self.app_output()}")

    def assert_exit_ok(self, timeout=15):
        """The program ended by itself with exit code 0 (a sanitizer report would change it)."""
        code = self.wait_app_exit(timeout)
        if code != 0:
            raise AssertionError(f"exit code {code}:\n{self.app_output()}")

    def app_output(self):
        try:
            with open(self.app_log, "rb") as log:
                return log.read().decode(errors="replace")
        except FileNotFoundError:
            return ""

    def log(self, name):
        try:
            with open(os.path.join(self.root, f"{name}.log"), "rb") as log:
                return log.read().decode(errors="replace")
        except FileNotFoundError:
            return ""

    # Files beside the program.

    def write_alarms(self, data):
        with open(self.alarms_path, "wb") as file:
            file.write(data)
        self._chown_tree(self.alarms_path)

    def write_ini(self, data):
        with open(self.ini_path, "wb") as file:
            file.write(data)
        self._chown_tree(self.ini_path)

    def read(self, path):
        with open(path, "rb") as file:
            return file.read()

    # The screen.

    def _run(self, argv, timeout=15):
        """Runs a tool on the test's display, bus and session, as the session's user if any (a
        session bus takes only its own user)."""
        kwargs = {}
        if self.user:
            kwargs.update(user=self.user[1], group=self.user[2], extra_groups=[])
        return subprocess.run(argv, env=self._base_env(), capture_output=True, text=True,
                              timeout=timeout, **kwargs)

    def xdotool(self, *args):
        result = self._run(["xdotool", *args])
        if result.returncode != 0 and result.stderr.strip():
            raise AssertionError(f"xdotool {' '.join(args)}: {result.stderr}")
        return result.stdout

    def window(self, wid):
        """The window's geometry and state, or None when it is gone."""
        info = self._run(["xwininfo", "-id", str(wid)])
        if info.returncode != 0:
            return None
        fields = {}
        for line in info.stdout.splitlines():
            if ":" in line:
                key, _, value = line.strip().partition(":")
                fields[key.strip()] = value.strip()
        types = self._run(["xprop", "-id", str(wid), "_NET_WM_WINDOW_TYPE"]).stdout
        return Window(int(wid), int(fields["Absolute upper-left X"]),
                      int(fields["Absolute upper-left Y"]), int(fields["Width"]),
                      int(fields["Height"]), fields.get("Map State") == "IsViewable",
                      "_NET_WM_WINDOW_TYPE_DIALOG" in types)

    def named_windows(self):
        """Every top-level window titled "Vexo alarm": the main window and the program's boxes
        (the notification-area icon has no title)."""
        ids = self._run(["xdotool", "search", "--name", "^Vexo alarm$"]).stdout.split()
        return [w for w in (self.window(wid) for wid in ids) if w]

    def visible_boxes(self):
        return [w for w in self.named_windows() if w.viewable and w.dialog]

    def main_window(self, viewable=True):
        found = [w for w in self.named_windows() if not w.dialog and w.width > 100
                 and (w.viewable or not viewable)]
        return found[0] if found else None

    def clock_field(self):
        """The clock's field in the main window, as a Window for pixels()."""
        window = self.main_window()
        if not window:
            raise AssertionError("no main window")
        # The field lies at (16, 16) in the clock panel, which lies at (192, 8).
        return Window(window.id, window.x + 208, window.y + 24, 161, 21, True, False)

    def tray_icon(self):
        ids = self._run(["xdotool", "search", "--class", "vexo-alarm"]).stdout.split()
        for wid in ids:
            w = self.window(wid)
            if w and w.viewable and (w.width, w.height) == (22, 22):
                return w
        return None

    def pixels(self, window):
        """Colour -> pixel count over the window's area, read from the screen as it shows."""
        result = subprocess.run(
            ["import", "-window", "root", "-crop",
             f"{window.width}x{window.height}+{window.x}+{window.y}", "-depth", "8", "txt:-"],
            env=self._base_env(), capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise AssertionError(f"screenshot failed: {result.stderr}")
        counts = {}
        for line in result.stdout.splitlines()[1:]:
            colour = line.split()[2] if len(line.split()) > 2 else None
            if colour and colour.startswith("#"):
                colour = colour[:7].upper()
                counts[colour] = counts.get(colour, 0) + 1
        return counts

    def screenshot(self, name):
        path = os.path.join(self.root, f"{name}.png")
        subprocess.run(["import", "-window", "root", path], env=self._base_env(),
                       capture_output=True, timeout=30)
        return path

    def icon_colour(self):
        """'yellow', 'red', or a description of what the icon shows instead."""
        icon = self.tray_icon()
        if not icon:
            return "no icon"
        counts = self.pixels(icon)
        if counts.get(RED, 0) > 20 and counts.get(DARK_RED, 0) > 5 and not counts.get(YELLOW):
            return "red"
        if counts.get(YELLOW, 0) > 20 and counts.get(OLIVE, 0) > 5 and not counts.get(RED):
            return "yellow"
        return repr(counts)

    def click_icon(self, repeat=1, button=1):
        """Clicks the XEmbed icon: button 1 left, 2 middle, 3 right."""
        icon = self.tray_icon()
        if not icon:
            raise AssertionError("no notification-area icon to click")
        args = ["mousemove", "--window", str(icon.id), "11", "11", "click"]
        if repeat > 1:
            args += ["--repeat", str(repeat), "--delay", "80"]
        self.xdotool(*args, str(button))

    def click_icon_timed(self):
        """A left click on the icon; returns the wall time of the press, which is what the
        program reacts to."""
        icon = self.tray_icon()
        if not icon:
            raise AssertionError("no notification-area icon to click")
        return _x().timed_click(self.display, icon.x + 11, icon.y + 11)

    # StatusNotifierItem: what a host sees of the icon, and what it sends on a click.

    def _gdbus_call(self, dest, path, method, *args):
        result = self._run(["gdbus", "call", "--session", "--dest", dest, "--object-path", path,
                            "--method", method, *args])
        return result.stdout if result.returncode == 0 else None

    def _sni_property(self, dest, path, interface, name):
        return self._gdbus_call(dest, path, "org.freedesktop.DBus.Properties.Get", interface,
                                name)

    def wait_sni_host(self, timeout=10):
        wait_until(lambda: (self._sni_property(SNI_WATCHER, "/StatusNotifierWatcher",
                                               SNI_WATCHER, "IsStatusNotifierHostRegistered")
                            or "").strip() == "(<true>,)",
                   timeout, "a StatusNotifierItem host on the session bus")

    def sni_items(self):
        """The items the watcher lists, as (bus name, object path)."""
        out = self._sni_property(SNI_WATCHER, "/StatusNotifierWatcher", SNI_WATCHER,
                                 "RegisteredStatusNotifierItems") or ""
        items = []
        for item in re.findall(r"'([^']*)'", out):
            name, slash, path = item.partition("/")
            items.append((name, "/" + path if slash else "/StatusNotifierItem"))
        return items

    def sni_item(self):
        items = self.sni_items()
        return items[0] if len(items) == 1 else None

    def sni_icon_colour(self):
        """'yellow' or 'red' as the host would draw the item's IconPixmap (ARGB32, network byte
        order), or a description of what it holds instead."""
        item = self.sni_item()
        if not item:
            return f"no single item: {self.sni_items()}"
        out = self._sni_property(*item, SNI_ITEM, "IconPixmap")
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
        if counts.get(RED, 0) > 20 and counts.get(DARK_RED, 0) > 5 and not counts.get(YELLOW):
            return "red"
        if counts.get(YELLOW, 0) > 20 and counts.get(OLIVE, 0) > 5 and not counts.get(RED):
            return "yellow"
        return repr(counts)

    def sni_activate(self, method="Activate"):
        """What a host sends for a click: Activate (left) or SecondaryActivate (middle)."""
        item = self.sni_item()
        if not item:
            raise AssertionError(f"no single item to activate: {self.sni_items()}")
        if self._gdbus_call(*item, f"{SNI_ITEM}.{method}", "0", "0") is None:
            raise AssertionError(f"{method} on {item} failed")

    # sway.

    def swaymsg(self, *args):
        return self._run(["swaymsg", *args])

    def sway_windows(self, title="Vexo alarm"):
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

    def sway_main_window(self):
        """The main window's node in sway's tree (the program's boxes share its title, and are
        smaller), or None."""
        found = [w for w in self.sway_windows()
                 if w["geometry"]["width"] > 300 and w["geometry"]["height"] > 150]
        return found[0] if found else None

    def close_main_window(self):
        """What a window manager's close button does: WM_DELETE_WINDOW to the main window.
        Returns the wall time just before the message was sent."""
        window = self.main_window(viewable=False)
        if not window:
            raise AssertionError("no main window to close")
        started = time.time()
        result = self._run([XCLOSE, str(window.id)])
        if result.returncode != 0:
            raise AssertionError(f"xclose failed: {result.stderr}")
        return started

    def answer_box(self):
        """Answers the box on screen with Return, as a user at the keyboard would."""
        box = wait_until(lambda: (self.visible_boxes() or [None])[0], 15, "a box")
        # Typed through XTEST into the box, which has the keyboard focus: no window manager is
        # needed to give it.
        self.xdotool("windowfocus", "--sync", str(box.id))
        self.xdotool("key", "Return")
        return box
