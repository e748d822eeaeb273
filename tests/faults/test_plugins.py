#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plugins planted beside a copy of the program are never loaded: Qt's plugins come from Qt's own
folder only. One plugin of each kind that Qt would load from there unasked lies in the copy's
folder, where anyone who may write that folder could put it, and in a folder that a qt.conf
there names as Qt's own; loaded, it leaves a mark beside itself. The copy runs as root and as
another user, and no mark may appear.

The image formats are loaded at the first icon, once the application object exists; the platform
theme while it is built, so a list of folders set only after that would still load it.

Run: test_plugins.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import shutil
import subprocess
import unittest

import faults
from faults import NOBODY, Rig, start_as_nobody, start_program
KINDS = ("imageformats", "platformthemes")


def plant(r):
    """The marker plugins in the copy's folder, and in a folder that a qt.conf beside the copy
    names as Qt's plugin folder; returns the marks they would leave."""
    built = os.environ["VEXO_MARKER_PLUGINS"]
    elsewhere = os.path.join(r.folder, "elsewhere")
    os.makedirs(elsewhere)
    for name in ("qt.conf", "qt6.conf"):
        with open(os.path.join(r.folder, name), "w") as conf:
            conf.write(f"[Paths]\nPlugins={elsewhere}\n")
    # Qt's own plugins of the other kinds there too, so that a program that followed the qt.conf
    # still comes up, and the marks tell.
    qt_plugins = subprocess.run(["qtpaths6", "--query", "QT_INSTALL_PLUGINS"], check=True,
                                capture_output=True, text=True).stdout.strip()
    for kind in os.listdir(qt_plugins):
        if kind not in KINDS:
            os.symlink(os.path.join(qt_plugins, kind), os.path.join(elsewhere, kind))
    marks = []
    for kind, top in [(kind, top) for kind in KINDS for top in (r.folder, elsewhere)]:
        folder = os.path.join(top, kind)
        os.makedirs(folder)
        # Writable by both users, so that a plugin loaded by either can leave its mark.
        os.chmod(folder, 0o777)
        plugin = os.path.join(folder, "libmarker.so")
        shutil.copyfile(os.path.join(built, kind, "libmarker.so"), plugin)
        os.chmod(plugin, 0o755)
        marks.append(plugin + ".ran")
    return marks


def start(r, as_nobody):
    # An empty list loads without a box, so the window shows at once.
    with open(r.alarms_path, "wb"):
        pass
    return (start_as_nobody if as_nobody else start_program)(r, "program", leaks=False)


class Plugins(unittest.TestCase):
    def test_plugins_beside_the_program_are_never_loaded(self):
        users = [("this user", False)]
        if os.geteuid() == 0:
            users.append(("another user", True))
        for case, as_nobody in users:
            with self.subTest(case), Rig("plugins") as r:
                r.desktop.start()
                marks = plant(r)
                if as_nobody:
                    for path in (r.root, r.folder):
                        os.chmod(path, 0o755)
                    os.chown(r.folder, NOBODY, NOBODY)
                process = start(r, as_nobody)
                main = faults.wait_main_window(r, process)
                # The window's icons are made before it shows: every image-format plugin Qt
                # would try has been tried by now.
                faults.xclose(r, main)
                self.assertEqual(faults.wait_exit(process, 30, r.log("program")), 0,
                                 r.log("program"))
                self.assertEqual([m for m in marks if os.path.exists(m)], [],
                                 "a plugin beside the program was loaded")


if __name__ == "__main__":
    faults.main()
