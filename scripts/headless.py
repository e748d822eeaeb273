#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a program on a virtual display with a notification area, saves a screenshot a few seconds
after start and prints its path; Ctrl+C closes the program the way its close button does, so it
saves its files, and then stops the display. Ends with the program's exit status.

The display and the tray host are the end-to-end rig's (the rig package in tests/), started and
ended as the tests start and end them; when a screenshot cannot be taken, their logs are shown.
The program runs where it lies, with the caller's environment, so its files are the ones beside
it.

Usage: PYTHONPATH=tests scripts/headless.py PROGRAM
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

try:
    import rig
except ImportError:
    sys.exit("headless.py: the rig package is not on PYTHONPATH; run it as "
             "PYTHONPATH=tests scripts/headless.py PROGRAM from the checkout")

# Where the probes of the screen give up, sized for a busy machine; a program that shows neither
# a box nor its window by then is shown as it is.
SHOW_TIMEOUT = 45
# A window that shows fewer colours than this is not painted yet: the clock, the calendar and
# the list alone bring more.
PAINTED_COLOURS = 8


def exit_status(returncode):
    """A program ended by a signal reports 128 + its number, as a shell does."""
    return 128 - returncode if returncode < 0 else returncode


def shoot(desk, app):
    """Answers the first start's box, then saves a screenshot of the display and prints its path."""
    def shown():
        return app.poll() is not None or desk.screen.visible_boxes() or desk.screen.main_window()

    # On a first start the program says that it found no alarms file before it shows its window:
    # answer that box as a user would, so that the screenshot shows the window.
    def window_alone():
        # The answered box may still show for a moment: what counts is the window without it.
        return app.poll() is not None or (not desk.screen.visible_boxes()
                                          and desk.screen.main_window())

    rig.poll(shown, SHOW_TIMEOUT)
    if app.poll() is None and desk.screen.visible_boxes():
        desk.screen.answer_box()
        rig.poll(window_alone, SHOW_TIMEOUT)
    if app.poll() is not None:
        return  # nothing left to show; the program said why on stderr
    # The window paints a moment after it maps.
    window = desk.screen.main_window()
    if window:
        rig.poll(lambda: len(desk.screen.pixels(window)) >= PAINTED_COLOURS, SHOW_TIMEOUT)
    handle, shot = tempfile.mkstemp(prefix="vexo-alarm-", suffix=".png")
    os.close(handle)
    shutil.copyfile(desk.screen.screenshot("screen"), shot)
    if os.path.getsize(shot) == 0:
        raise OSError("the screenshot is empty")
    print(f"Screenshot: {shot}", flush=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    app = None

    def close(number, frame):
        # Ctrl+C reaches this runner alone (each process it starts has a session of its own):
        # the program gets it as if typed at its own terminal, and saves as it ends.
        if app is not None and app.poll() is None:
            app.send_signal(signal.SIGINT)
        elif app is None:
            raise KeyboardInterrupt

    signal.signal(signal.SIGINT, close)
    signal.signal(signal.SIGTERM, close)
    desk = rig.Rig("headless")
    status = 1
    shot_failed = False
    try:
        desk.desktop.start()
        env = dict(os.environ, DISPLAY=desk.desktop.display)
        env.pop("WAYLAND_DISPLAY", None)
        # No session bus: Qt would otherwise start a D-Bus daemon that outlives it.
        env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
        app = subprocess.Popen([program], env=env, start_new_session=True,
                               stdin=subprocess.DEVNULL)
        try:
            shoot(desk, app)
        except (AssertionError, OSError, subprocess.SubprocessError) as error:
            print(f"Screenshot failed: {error}", file=sys.stderr, flush=True)
            shot_failed = True
        if app.poll() is None:
            print(f"Vexo alarm is running on the virtual display {desk.desktop.display}; press "
                  "Ctrl+C to close it.", flush=True)
        status = exit_status(app.wait())
    except KeyboardInterrupt:
        status = 128 + signal.SIGINT
    finally:
        if app is not None and app.poll() is None:
            # Only an error of the runner itself comes here with the program still running.
            app.send_signal(signal.SIGINT)
            try:
                app.wait(timeout=30)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
        try:
            desk.stop(failed=shot_failed)
        except AssertionError as error:
            print(error, file=sys.stderr)
            status = status or 1
    return status


if __name__ == "__main__":
    sys.exit(main())
