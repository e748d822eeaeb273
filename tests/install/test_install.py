#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The install, as a packager or an administrator does it: `cmake --install` to a prefix that is
on no PATH (with a space in it), and once more staged through DESTDIR. The launcher passes
desktop-file-validate, GLib reads its Exec as the installed program's absolute path (never the
staging folder), and its Icon resolves through the icon theme search path to the bell in every
size, each drawn from the hand-drawn pictures pixel for pixel.

Run: test_install.py --build <build folder> --source <source folder> --cmake <cmake>
"""

import argparse
import configparser
import os
import re
import runpy
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402  (after the version is chosen)

ARGS = None
# Each size of the theme: the picture it is drawn from, the factor and the transparent margin. 22
# and 24 are what most panels draw; nobody drew them by hand.
SIZES = {16: ("bell16_quiet.xpm", 1, 0), 22: ("bell16_quiet.xpm", 1, 3),
         24: ("bell16_quiet.xpm", 1, 4), 32: ("bell32.xpm", 1, 0), 48: ("bell16_quiet.xpm", 3, 0),
         64: ("bell32.xpm", 2, 0), 128: ("bell32.xpm", 4, 0), 256: ("bell32.xpm", 8, 0)}
SYSTEM_DATA = "/usr/share"  # where the hicolor theme's index.theme comes from


def install(prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    result = subprocess.run([ARGS.cmake, "--install", ARGS.build, "--prefix", prefix],
                            env=env, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise AssertionError(f"cmake --install failed:\n{result.stdout}{result.stderr}")


def project_version():
    with open(os.path.join(ARGS.source, "CMakeLists.txt")) as file:
        return re.search(r"project\(VexoAlarm VERSION (\S+)", file.read()).group(1)


def run(argv, env=None):
    return subprocess.run(argv, capture_output=True, text=True, timeout=60, env=env)


def exec_argv(value):
    """The command of an Exec value (its string escapes already undone) by the Desktop Entry
    rules: %% is one %, any other % a field code (None: the launcher names none); then the quoted
    arguments."""
    if re.search(r"%[^%]", value.replace("%%", "")) or value.replace("%%", "").endswith("%"):
        return None
    ok, argv = GLib.shell_parse_argv(value.replace("%%", "%"))
    return argv if ok else None


def theme_lookup(name, size, base_dirs):
    """The Icon Theme Specification's lookup of an icon of one size in hicolor, as GTK and Qt do
    it: the theme's directories come from its index.theme, found in any base folder; of the
    directories whose sizes match, the one whose nominal size is nearest wins (22 px lies within
    the 24 px directory's threshold too), and in it the first base folder that holds the icon."""
    index = configparser.ConfigParser(interpolation=None, strict=False)
    index.optionxform = str
    found = [d for d in base_dirs if os.path.exists(os.path.join(d, "hicolor", "index.theme"))]
    if not found:
        raise AssertionError("no hicolor index.theme in " + ", ".join(base_dirs))
    index.read(os.path.join(found[0], "hicolor", "index.theme"))
    candidates = []
    for subdir in index["Icon Theme"]["Directories"].split(","):
        if subdir not in index:
            continue
        section = index[subdir]
        nominal = int(section.get("Size"))
        kind = section.get("Type", "Threshold")
        if int(section.get("Scale", "1")) != 1:
            continue
        if kind == "Fixed":
            matches = nominal == size
        elif kind == "Scalable":
            matches = int(section.get("MinSize", nominal)) <= size <= int(
                section.get("MaxSize", nominal))
        else:
            threshold = int(section.get("Threshold", "2"))
            matches = nominal - threshold <= size <= nominal + threshold
        if matches:
            candidates.append((abs(nominal - size), subdir))
    for _, subdir in sorted(candidates, key=lambda candidate: candidate[0]):
        for base in base_dirs:
            for extension in ("png", "svg", "xpm"):
                path = os.path.join(base, "hicolor", subdir, f"{name}.{extension}")
                if os.path.isfile(path):
                    return path
    return None


def read_png(path):
    """(width, height, rows of RGBA tuples) of an 8-bit RGBA or RGB PNG without interlace."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is no PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise AssertionError(f"{path}: unexpected PNG format {header}")
    channels = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, corner = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x:x + channels]) + ((255,) if channels == 3 else ())
                     for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def xpm_pixels(name):
    """The hand-drawn picture as rows of RGBA tuples, transparent where it has no colour."""
    check_icons = runpy.run_path(os.path.join(ARGS.source, "app", "icons", "check_icons.py"))
    _, _, grid = check_icons["load_xpm"](name)
    def rgba(colour):
        if colour == check_icons["NONE"]:
            return None
        return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5)) + (255,)
    return [[rgba(c) for c in row] for row in grid]


class Install(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vexo-install-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def launcher_exec(self, path):
        """GLib's view of the launcher: it refuses one whose program is not there."""
        info = Gio.DesktopAppInfo.new_from_filename(path)
        self.assertIsNotNone(info, f"GLib cannot read {path}")
        ok, argv = GLib.shell_parse_argv(info.get_commandline())
        self.assertTrue(ok)
        return info, argv

    def test_prefix_outside_path_gets_a_valid_launcher_and_the_themed_bell(self):
        prefix = os.path.join(self.root, "opt", "vexo alarm")
        install(prefix)
        program = os.path.join(prefix, "bin", "vexo-alarm")
        launcher = os.path.join(prefix, "share", "applications", "vexo-alarm.desktop")
        self.assertTrue(os.access(program, os.X_OK), program)

        result = subprocess.run(["desktop-file-validate", launcher], capture_output=True,
                                text=True, timeout=30)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        info, argv = self.launcher_exec(launcher)
        self.assertEqual(argv, [program])
        icon = info.get_icon().to_string()
        self.assertEqual(icon, "vexo-alarm")

        # The search path a desktop uses: the user's own icons, then each data folder's.
        bases = [os.path.join(self.root, "home", ".icons"), os.path.join(prefix, "share", "icons"),
                 os.path.join(SYSTEM_DATA, "icons")]
        for size, (picture, factor, margin) in SIZES.items():
            with self.subTest(size=size):
                path = theme_lookup(icon, size, bases)
                self.assertEqual(path, os.path.join(
                    prefix, "share", "icons", "hicolor", f"{size}x{size}", "apps", "vexo-alarm.png"))
                width, height, rows = read_png(path)
                self.assertEqual((width, height), (size, size))
                drawn = xpm_pixels(picture)
                side = len(drawn) * factor
                for y in range(size):
                    for x in range(size):
                        inside = margin <= x < margin + side and margin <= y < margin + side
                        want = (drawn[(y - margin) // factor][(x - margin) // factor]
                                if inside else None)
                        got = rows[y][x]
                        if want is None:
                            self.assertEqual(got[3], 0, f"({x}, {y}) should be transparent")
                        else:
                            self.assertEqual(got, want, f"pixel ({x}, {y})")

    def test_installed_tree_passes_the_appstream_check(self):
        prefix = os.path.join(self.root, "usr")
        install(prefix)
        result = run(["appstreamcli", "validate-tree", "--no-net", prefix])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(os.path.join(prefix, "share", "metainfo",
                               "io.github.vexo_alarm.VexoAlarm.metainfo.xml")) as file:
            metainfo = file.read()
        self.assertIn("<project_license>GPL-3.0-or-later</project_license>", metainfo)
        self.assertIn(f'<release version="{project_version()}"', metainfo)

    def test_command_line_and_manual_page(self):
        prefix = os.path.join(self.root, "usr")
        install(prefix)
        program = os.path.join(prefix, "bin", "vexo-alarm")
        # No display: an option that is not answered would say so instead, and still exit 0.
        env = {"PATH": "/usr/bin:/bin", "HOME": self.root, "LC_ALL": "C"}
        for option, first_line in (("--help", "Usage: vexo-alarm [--help | --version]"),
                                   ("--version", f"vexo-alarm {project_version()}")):
            with self.subTest(option=option):
                result = run([program, "%U-like argument", option], env)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertEqual(result.stdout.splitlines()[0], first_line)
                # An answer that cannot be written (a full disk) is a failure a script can see.
                with open("/dev/full", "w") as full:
                    failed = subprocess.run([program, option], stdout=full, env=env, timeout=60)
                self.assertEqual(failed.returncode, 1)
        # Any other argument (a launcher's %U) is ignored: the program goes on to start, here to
        # find no display.
        result = run([program, "file:///home/ann/wake.txt", "-x"], env)
        self.assertEqual((result.returncode, result.stdout), (0, ""))
        self.assertRegex(result.stderr, r"^vexo-alarm: no display to show the window on: ")

        page = os.path.join(prefix, "share", "man", "man1", "vexo-alarm.1")
        shown = run(["man", "--warnings", "-l", "-P", "cat", page],
                    dict(env, MANWIDTH="80"))
        self.assertEqual((shown.returncode, shown.stderr), (0, ""))
        headings = re.findall(r"^([A-Z][A-Z ]+)$", shown.stdout, re.M)
        self.assertEqual(headings, ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                                    "FILES", "ENVIRONMENT", "SEE ALSO"])
        self.assertIn(f"Vexo alarm {project_version()}", shown.stdout)

    def test_percent_in_the_prefix_is_doubled_in_exec(self):
        prefix = os.path.join(self.root, "100%done")
        install(prefix)
        program = os.path.join(prefix, "bin", "vexo-alarm")
        launcher = os.path.join(prefix, "share", "applications", "vexo-alarm.desktop")
        result = run(["desktop-file-validate", launcher])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        keys = GLib.KeyFile()
        keys.load_from_file(launcher, GLib.KeyFileFlags.NONE)
        self.assertEqual(exec_argv(keys.get_string("Desktop Entry", "Exec")), [program])
        # GLib's launcher looks for the program under the Exec value's own text, %% and all,
        # finds none and refuses the launcher (the README says so).
        with self.assertRaises(TypeError):
            Gio.DesktopAppInfo.new_from_filename(launcher)

    def test_staged_install_names_the_final_path(self):
        stage = os.path.join(self.root, "stage")
        install("/opt/vexo-alarm", destdir=stage)
        launcher = os.path.join(stage, "opt", "vexo-alarm", "share", "applications",
                                "vexo-alarm.desktop")
        # The program is not at its final place yet, so GLib would refuse the launcher: read the
        # Exec key by hand.
        keys = GLib.KeyFile()
        keys.load_from_file(launcher, GLib.KeyFileFlags.NONE)
        ok, argv = GLib.shell_parse_argv(keys.get_string("Desktop Entry", "Exec"))
        self.assertEqual(argv, ["/opt/vexo-alarm/bin/vexo-alarm"])
        self.assertTrue(os.path.isfile(os.path.join(stage, "opt", "vexo-alarm", "bin",
                                                    "vexo-alarm")))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--cmake", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
