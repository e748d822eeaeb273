#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The rules for the program's files, end to end, as root where the fault is root's:

- a symbolic link that another user planted in the program's folder is neither read nor written
  through, for the alarms file and for the settings file;
- files that root creates in a user's folder are that user's, who can then run the program there;
- a FIFO or a link to /dev/zero in place of the alarms file fails the load at once (no hang, no
  memory run-away) and is left alone by the save;
- an alarms file that would not load is kept as Alarms.alm.bak at the close, byte for byte;
- a data folder that is not the user's alone (another user's, open to all) is neither read nor
  written, for root and for another user;
- the machine-wide autostart entry is written only for a program that no user but root can
  replace, and never for a path holding %.

Run: test_file_rules.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import shutil
import subprocess
import unittest

import faults
from faults import NOBODY, Rig, save_errors, start_as_nobody, wait_until, xclose
from faults import start_program as start

LINK_REFUSED = "a symbolic link that another user owns"
OLD_ENTRY = b"[Desktop Entry]\nType=Application\nName=Vexo alarm\nExec=\"/old/vexo-alarm\"\n"


def answer_box_if(r, process, expected):
    """Answers the load error box when one is expected, then waits for the main window."""
    if expected:
        r.screen.answer_box()
    return faults.wait_main_window(r, process)


def run_and_close(r, process, box):
    """Waits for the window (answering the box first when one is expected), closes it as the
    close button does, and returns the lines the program printed about its files."""
    main = answer_box_if(r, process, box)
    if not box and r.screen.visible_boxes():
        raise AssertionError(f"a box that no one expected:\n{r.log('program')}")
    xclose(r, main)
    code = faults.wait_exit(process, 30, r.log("program"))
    if code != 0:
        raise AssertionError(f"exit code {code}:\n{r.log('program')}")
    return save_errors(r.log("program"))


def user_folder(r):
    """The program's folder handed to the user nobody, as a folder in a user's home is."""
    os.chmod(r.root, 0o755)
    os.chown(r.folder, NOBODY, NOBODY)
    os.chmod(r.folder, 0o755)


def plant_link(target, link, owner):
    os.symlink(target, link)
    os.lchown(link, owner, owner)


def owner(path):
    st = os.lstat(path)
    return st.st_uid, st.st_gid


class FileRules(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("the faults here are root's; run as root")

    def test_a_link_another_user_planted_is_not_followed(self):
        for case in ("alarms file", "settings file"):
            with self.subTest(case), Rig("links") as r:
                r.desktop.start()
                user_folder(r)
                victim = os.path.join(r.root, "victim")
                with open(victim, "wb") as file:
                    file.write(b"root's own file\n")
                os.chmod(victim, 0o600)
                if case == "alarms file":
                    plant_link(victim, r.alarms_path, NOBODY)
                    expected = [f"vexo-alarm: cannot load {r.alarms_path}: {LINK_REFUSED}",
                                f"vexo-alarm: cannot save {r.alarms_path}: {LINK_REFUSED}"]
                else:
                    r.write_alarms(b"25:00:00=kept\r\n25:00:01=\r\n")
                    plant_link(victim, r.ini_path, NOBODY)
                    # The load says why; the save, which would keep the file aside, refuses
                    # the link as well.
                    expected = [f"vexo-alarm: cannot load {r.ini_path}: {LINK_REFUSED}",
                                f"vexo-alarm: Unable to write to {r.ini_path} "
                                f"(cannot save {r.ini_path}: {LINK_REFUSED})"]
                link = r.alarms_path if case == "alarms file" else r.ini_path
                lines = run_and_close(r, start(r, "program"), box=case == "alarms file")
                self.assertEqual(lines, expected)
                self.assertEqual(r.read(victim), b"root's own file\n")
                self.assertEqual(os.stat(victim).st_mode & 0o7777, 0o600)
                self.assertTrue(os.path.islink(link))
                self.assertEqual(owner(link), (NOBODY, NOBODY))
                if case == "settings file":
                    self.assertEqual(r.read(r.alarms_path), b"25:00:00=kept\r\n")

    def test_files_root_creates_in_a_users_folder_stay_the_users(self):
        with Rig("owners") as r:
            r.desktop.start()
            user_folder(r)
            self.assertEqual(run_and_close(r, start(r, "program"), box=True), [])
            for path in (r.alarms_path, r.ini_path):
                self.assertEqual(owner(path), (NOBODY, NOBODY), path)

            # The user goes on with the files: a list with an empty entry to purge proves the
            # save took place.
            with open(r.alarms_path, "r+b") as file:
                file.write(b"25:00:00=\r\n25:00:01=keep\r\n")
            self.assertEqual(run_and_close(r, start_as_nobody(r, "program"), box=False), [])
            self.assertEqual(r.read(r.alarms_path), b"25:00:01=keep\r\n")
            for path in (r.alarms_path, r.ini_path):
                self.assertEqual(owner(path), (NOBODY, NOBODY), path)

    def test_a_fifo_or_a_device_fails_the_load_at_once(self):
        for case in ("FIFO", "link to /dev/zero"):
            with self.subTest(case), Rig("special") as r:
                r.desktop.start()
                if case == "FIFO":
                    os.mkfifo(r.alarms_path)
                else:
                    os.symlink("/dev/zero", r.alarms_path)
                lines = run_and_close(r, start(r, "program"), box=True)
                self.assertEqual(lines, [
                    f"vexo-alarm: cannot load {r.alarms_path}: not a regular file",
                    f"vexo-alarm: cannot save {r.alarms_path}: not a regular file"])
                if case == "FIFO":
                    self.assertTrue(os.path.exists(r.alarms_path))
                    self.assertFalse(os.path.isfile(r.alarms_path))
                else:
                    self.assertEqual(os.readlink(r.alarms_path), "/dev/zero")

    def test_a_file_that_would_not_load_is_kept_aside(self):
        with Rig("kept") as r:
            r.desktop.start()
            # Larger than the load takes in, sparse so that it costs no disk.
            first, last = b"25:00:00=first\r\n", b"25:00:01=last\r\n"
            size = 300 << 20
            with open(r.alarms_path, "wb") as file:
                file.write(first)
                file.truncate(size - len(last))
                file.seek(size - len(last))
                file.write(last)
            with open(r.alarms_path + ".bak", "wb") as file:
                file.write(b"an older backup\r\n")
            inode = os.stat(r.alarms_path).st_ino

            lines = run_and_close(r, start(r, "program"), box=True)
            self.assertEqual(lines, [
                f"vexo-alarm: cannot load {r.alarms_path}: larger than 256 MiB",
                f"vexo-alarm: {r.alarms_path} could not be loaded at start; it is kept as "
                f"{r.alarms_path}.bak"])
            self.assertEqual(r.read(r.alarms_path), b"")
            kept = r.alarms_path + ".bak"
            self.assertEqual(os.stat(kept).st_ino, inode, "the very file, not a copy")
            self.assertEqual(os.stat(kept).st_size, size)
            with open(kept, "rb") as file:
                self.assertEqual(file.read(len(first)), first)
                file.seek(size - len(last))
                self.assertEqual(file.read(), last)

    def test_a_data_folder_that_is_not_the_users_alone_is_not_used(self):
        for case, as_nobody in (("root", False), ("another user", True)):
            with self.subTest(case), Rig("data") as r:
                r.desktop.start()
                # A program folder that the user may not write: the files are the user's own.
                os.chmod(r.root, 0o755)
                os.chmod(r.folder, 0o555)
                data = os.path.join(r.root, "shared")
                planted = os.path.join(data, "vexo-alarm")
                os.makedirs(planted)
                files = {"Alarms.alm": b"25:00:00=planted\r\n",
                         "vexo-alarm.INI": b"[Settings]\r\nMessage=planted\r\n"}
                for name, content in files.items():
                    with open(os.path.join(planted, name), "wb") as file:
                        file.write(content)
                # Someone else's folder that all may write: root's for nobody, nobody's for root.
                owner = 0 if as_nobody else NOBODY
                for path in (data, planted, *(os.path.join(planted, n) for n in files)):
                    os.chown(path, owner, owner)
                    os.chmod(path, 0o777 if os.path.isdir(path) else 0o666)
                beside = sorted(os.listdir(r.folder))
                if as_nobody:
                    process = start_as_nobody(r, "program", XDG_DATA_HOME=data)
                else:
                    process = start(r, "program", XDG_DATA_HOME=data)
                lines = run_and_close(r, process, box=True)
                refusal = f"another user owns the folder {planted}"
                self.assertEqual(lines, [
                    f"vexo-alarm: {refusal}; its files are not used",
                    f"vexo-alarm: cannot save {planted}/Alarms.alm: {refusal}"])
                self.assertEqual(sorted(os.listdir(planted)), sorted(files))
                for name, content in files.items():
                    self.assertEqual(r.read(os.path.join(planted, name)), content)
                self.assertEqual(os.listdir(data), ["vexo-alarm"])
                self.assertEqual(sorted(os.listdir(r.folder)), beside)


def can_bind_mount():
    probe = subprocess.run(["unshare", "--mount", "sh", "-c",
                            "mount -t tmpfs vexo-probe /mnt"], capture_output=True)
    return probe.returncode == 0 and os.path.isdir("/etc/xdg")


class MachineWideEntry(unittest.TestCase):
    """The program runs in a mount namespace of its own where /etc/xdg is a folder of the test,
    so that the machine's autostart folder is never touched."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("only root may write the machine-wide entry")
        if not can_bind_mount():
            self.skipTest("no mount namespace here to give the program an /etc/xdg of its own")

    def test_written_only_for_a_program_no_user_but_root_can_replace(self):
        cases = [
            # (case, how the program's copy is placed, whether the entry may name it)
            ("a folder another user owns", "owned", False),
            ("a path holding %", "percent", False),
            # Every other user's log-in would fail to start a copy that they cannot reach.
            ("root's own folders, closed to others", "closed", False),
            ("root's own folders", "root", True),
        ]
        for case, place, allowed in cases:
            with self.subTest(case), Rig("entry") as r:
                r.desktop.start()
                exe = r.exe
                if place == "owned":
                    user_folder(r)
                elif place == "root":
                    os.chmod(r.root, 0o755)
                    os.chmod(r.folder, 0o755)
                elif place == "percent":
                    folder = os.path.join(r.folder, "100%")
                    os.mkdir(folder, 0o755)
                    exe = os.path.join(folder, "vexo-alarm")
                    shutil.copy2(r.exe, exe)
                # A list that loads, so that the only box can be the registry's.
                with open(os.path.join(os.path.dirname(exe), "Alarms.alm"), "wb"):
                    pass
                xdg = os.path.join(r.root, "xdg")
                os.makedirs(os.path.join(xdg, "autostart"), mode=0o755)
                entry = os.path.join(xdg, "autostart", "vexo-alarm.desktop")
                with open(entry, "wb") as file:
                    file.write(OLD_ENTRY)
                # The test's folder lies in the temporary folder, which all may write: the program
                # runs from it as /mnt sees it, a path of folders that only root may write.
                namespace = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                             'mount --bind "$0" /etc/xdg && mount --bind "$1" /mnt && shift && '
                             'exec "$@"', xdg, r.root]
                exe = os.path.join("/mnt", os.path.relpath(exe, r.root))
                process = start(r, "program", exe=exe, prefix=namespace)
                # The start-up probe finds the entry and rewrites it for this copy; refused, that
                # is "Cann't write to registry" in a box before the window.
                self.assertEqual(run_and_close(r, process, box=not allowed), [])
                if allowed:
                    self.assertEqual(r.read(entry), (
                        b"[Desktop Entry]\nType=Application\nName=Vexo alarm\nTryExec=%s\n"
                        b"Exec=\"%s\"\nX-GNOME-Autostart-enabled=true\n") % (
                            exe.encode(), exe.encode()))
                else:
                    self.assertEqual(r.read(entry), OLD_ENTRY)


if __name__ == "__main__":
    faults.main()
