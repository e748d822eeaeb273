# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the fault tests need beyond the end-to-end rig: several programs at once on one display,
each with its own log, their windows told apart by process, exact pictures of parts of the screen,
and the fixtures whose content a close changes in a way that can be checked byte for byte.

The rig itself (display, tray host, the program copied into a folder of its own, cleanup by PID)
comes from the rig package and is used as it is.
"""

import os
import signal
import subprocess

import rig
from rig import Rig, say, wait_until  # noqa: F401  (re-exported for the tests)

PREFIX = b"Vexo alarm      Last message of alarm was: "
INI_KEYS = (b"Message", b"FormTop", b"FormLeft", b"BeepTone", b"LastMessage")


def main():
    rig.main()


NOBODY = 65534
AS_NOBODY = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--"]


def start_program(r, name, leaks=True, exe=None, prefix=(), **variables):
    """Starts another copy of the program (the rig's, unless exe is given) through prefix (a
    command that runs it), its output in <name>.log, with further variables in its environment,
    and returns its Popen; the rig ends it with the others. leaks=False spares a test that kills
    the program anyway the leak check at exit, which would only lengthen the close it measures."""
    # As the rig starts it: a leak or a memory error changes the exit code.
    env = r.base_env(QT_QPA_PLATFORM="xcb", ASAN_OPTIONS=f"detect_leaks={1 if leaks else 0}",
                     **variables)
    return r.spawn(name, [*prefix, exe or r.exe], env=env, cwd=r.root)


def start_as_nobody(r, name, leaks=True, **variables):
    """The program as the user nobody, with a home and a runtime folder of its own."""
    own = os.path.join(r.root, "nobody")
    runtime = os.path.join(own, "run")
    os.makedirs(runtime, mode=0o700)
    for path in (own, runtime):
        os.chown(path, NOBODY, NOBODY)
    return start_program(r, name, leaks, prefix=AS_NOBODY,
                         **{"HOME": own, "XDG_RUNTIME_DIR": runtime, **variables})


def main_window_of(r, pid):
    """The viewable main window of one process, or None."""
    ids = r.run(["xdotool", "search", "--all", "--pid", str(pid),
                  "--name", "^Vexo alarm$"]).stdout.split()
    for wid in ids:
        w = r.screen.window(wid)
        if w and w.viewable and not w.dialog and w.width > 100:
            return w
    return None


def wait_main_window(r, process, timeout=30):
    def shown():
        if process.poll() is not None:
            raise AssertionError(f"the program ended before its window showed "
                                 f"(exit code {process.returncode})")
        return main_window_of(r, process.pid)
    return wait_until(shown, timeout, "the main window", interval=0.02)


def class_windows(r):
    """Every window of class vexo-alarm on the display: the main window, boxes, the tray icon."""
    return r.run(["xdotool", "search", "--class", "vexo-alarm"]).stdout.split()


def xclose(r, window):
    r.screen.close_window(window)


def wait_exit(process, timeout, log=""):
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"the program did not end within {timeout} s:\n{log}")


def kill(process):
    if process.poll() is None:
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=10)


def save_errors(log_text):
    """The lines by which the program reports a failed save."""
    return [line for line in log_text.splitlines() if line.startswith("vexo-alarm: ")]


def grab(r, x, y, width, height):
    """The raw RGB bytes of a screen rectangle, to tell whether something there changed."""
    result = subprocess.run(
        ["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8",
         "rgb:-"], env=r.base_env(), capture_output=True, timeout=30)
    if result.returncode != 0 or len(result.stdout) != width * height * 3:
        raise AssertionError(f"screenshot failed: {result.stderr.decode(errors='replace')}")
    return result.stdout


def temporaries(folder):
    """Names of save temporaries in folder: "." + the file's name + "." + six characters."""
    try:
        names = os.listdir(folder)
    except FileNotFoundError:
        return []
    return sorted(n for n in names
                  if n.startswith(".Alarms.alm.") or n.startswith(".vexo-alarm.INI."))


# Fixtures.

def alarm_lines(count, tag=b"message"):
    """count lines whose keys no clock ever shows (hour 25), so nothing rings; every 25th line has
    an empty message and every 97th is blank, so a close purges them."""
    lines = []
    for i in range(count):
        key = b"25:%02d:%02d" % (i // 60 % 60, i % 60)
        if i % 97 == 13:
            lines.append(b"")
        elif i % 25 == 7:
            lines.append(key + b"=")
        else:
            lines.append(key + b"=" + tag + b" %d" % i)
    return lines


def file_bytes(lines):
    return b"".join(line + b"\r\n" for line in lines)


def purged(lines):
    """The lines a close keeps: those with a message after their first "=" (a line without "="
    is all message)."""
    kept = []
    for line in lines:
        _, eq, message = line.partition(b"=")
        if (message if eq else line):
            kept.append(line)
    return kept


def ini(values, order=INI_KEYS):
    """A settings file as the program writes it: [Settings] and one CR LF line per key."""
    return b"[Settings]\r\n" + b"".join(k + b"=" + values[k] + b"\r\n" for k in order)


def ini_states(old, new):
    """The files that the settings save passes through, one key rewritten after another: the
    old values, then with the first k keys new, up to the new values (index 5)."""
    return [ini({k: (new if i < done else old)[k] for i, k in enumerate(INI_KEYS)})
            for done in range(len(INI_KEYS) + 1)]


def settings(message=b"1", top=b"10", left=b"10", tone=b"700", last=b""):
    return {b"Message": message, b"FormTop": top, b"FormLeft": left, b"BeepTone": tone,
            b"LastMessage": last}


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))
