#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Each user's files, end to end, with the program run as the unprivileged user `nobody`:

- installed in a folder that root owns and nobody may not write, the first start shows the load
  error box, an alarm added through the window is saved at close into the user's data folder
  (made 0700, owned by the user), the second start loads it without a box, and nothing is ever
  written beside the executable;
- where the user's data folder cannot be made, the close still ends quietly with code 0 and the
  one stderr line names the file that it tried;
- a copy in a folder of the user's own still keeps its files beside itself.

Run: test_per_user.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import pwd
import shutil
import stat
import unittest

import rig
from rig import Rig, wait_until
from rig.form import add_alarm

NOBODY = pwd.getpwnam("nobody")


def owned_folder(path, mode=0o700):
    os.makedirs(path, exist_ok=True)
    os.chown(path, NOBODY.pw_uid, NOBODY.pw_gid)
    os.chmod(path, mode)
    return path


def start_as_nobody(r, name, exe, home):
    """The program as nobody, with a home and a runtime folder of its own; returns its Popen."""
    env = r.base_env()
    env.update(HOME=home, XDG_RUNTIME_DIR=owned_folder(os.path.join(r.root, f"run-{name}")),
               QT_QPA_PLATFORM="xcb", ASAN_OPTIONS="detect_leaks=1")
    env.pop("XDG_CONFIG_HOME", None)
    argv = ["setpriv", f"--reuid={NOBODY.pw_uid}", f"--regid={NOBODY.pw_gid}",
            "--clear-groups", "--", exe]
    return r.spawn(name, argv, env=env, cwd=r.root)


def main_window_of(r, process):
    def shown():
        if process.poll() is not None:
            raise AssertionError(f"the program ended early (code {process.returncode})")
        return r.screen.main_window()
    return wait_until(shown, 30, "the main window")


def close_and_wait(r, process, name):
    r.screen.close_main_window()
    try:
        code = process.wait(timeout=20)
    except Exception:
        raise AssertionError(f"the program did not end:\n{r.log(name)}")
    if code != 0:
        raise AssertionError(f"exit code {code}:\n{r.log(name)}")
    return r.log(name)


def save_lines(log_text):
    return [line for line in log_text.splitlines() if line.startswith("vexo-alarm: ")]


class PerUserFiles(unittest.TestCase):
    def setUp(self):
        self.rig = Rig("per-user")
        r = self.rig
        # The program as root installs it: root's files in folders only root may write, which
        # nobody may enter and read.
        os.chmod(r.root, 0o755)
        os.chmod(r.folder, 0o755)
        os.chmod(r.exe, 0o755)
        r.desktop.start()

    def tearDown(self):
        self.rig.stop()

    def test_protected_install_keeps_the_users_files_in_their_data_folder(self):
        r = self.rig
        home = owned_folder(os.path.join(r.root, "home-nobody"))
        data = os.path.join(home, ".local", "share", "vexo-alarm")

        first = start_as_nobody(r, "first", r.exe, home)
        wait_until(r.screen.visible_boxes, 30, "the first-run box")
        self.assertIsNone(r.screen.main_window(), "the window showed before the box was answered")
        r.screen.answer_box()
        add_alarm(r, main_window_of(r, first), "Per user")
        log = close_and_wait(r, first, "first")
        self.assertEqual(save_lines(log), [], log)

        self.assertEqual(sorted(os.listdir(r.folder)), ["vexo-alarm"],
                         "something was written beside the executable")
        for folder in (os.path.join(home, ".local"), os.path.join(home, ".local", "share"), data):
            info = os.stat(folder)
            self.assertEqual((stat.S_IMODE(info.st_mode), info.st_uid), (0o700, NOBODY.pw_uid),
                             folder)
        self.assertEqual(sorted(os.listdir(data)), ["Alarms.alm", "vexo-alarm.INI"])
        self.assertEqual(r.read(os.path.join(data, "Alarms.alm")), b"15:53:08=Per user\r\n")
        self.assertIn(b"BeepTone=700\r\n", r.read(os.path.join(data, "vexo-alarm.INI")))

        second = start_as_nobody(r, "second", r.exe, home)
        main_window_of(r, second)
        self.assertEqual(r.screen.visible_boxes(), [],
                         "the second start asked about the alarms file")
        close_and_wait(r, second, "second")
        self.assertEqual(r.read(os.path.join(data, "Alarms.alm")), b"15:53:08=Per user\r\n")
        self.assertEqual(sorted(os.listdir(r.folder)), ["vexo-alarm"])

    def test_failed_save_names_the_file_it_tried(self):
        r = self.rig
        # A home that root owns: nobody cannot make its data folder there.
        home = os.path.join(r.root, "home-root")
        os.makedirs(home, mode=0o755)
        alarms = os.path.join(home, ".local", "share", "vexo-alarm", "Alarms.alm")
        program = start_as_nobody(r, "program", r.exe, home)
        wait_until(r.screen.visible_boxes, 30, "the first-run box")
        r.screen.answer_box()
        main_window_of(r, program)
        log = close_and_wait(r, program, "program")
        self.assertEqual(save_lines(log), [f"vexo-alarm: cannot save {alarms}: Permission denied"])
        self.assertEqual(os.listdir(home), [])
        self.assertEqual(sorted(os.listdir(r.folder)), ["vexo-alarm"])

    def test_copy_in_a_folder_of_the_users_own_writes_beside_itself(self):
        r = self.rig
        home = owned_folder(os.path.join(r.root, "home-nobody"))
        own = owned_folder(os.path.join(home, "bin"), 0o755)
        exe = os.path.join(own, "vexo-alarm")
        shutil.copy2(r.exe, exe)
        program = start_as_nobody(r, "program", exe, home)
        wait_until(r.screen.visible_boxes, 30, "the first-run box")
        r.screen.answer_box()
        main_window_of(r, program)
        close_and_wait(r, program, "program")
        self.assertEqual(sorted(os.listdir(own)), ["Alarms.alm", "vexo-alarm", "vexo-alarm.INI"])
        self.assertEqual(r.read(os.path.join(own, "Alarms.alm")), b"")
        self.assertEqual(os.stat(os.path.join(own, "Alarms.alm")).st_uid, NOBODY.pw_uid)
        self.assertFalse(os.path.exists(os.path.join(home, ".local")),
                         "a writable copy made a data folder")


if __name__ == "__main__":
    rig.main()
