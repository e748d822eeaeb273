#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Debian package, as a user gets it: built by scripts/package (lintian finding no error),
then installed with `apt-get install ./vexo-alarm_<version>_<arch>.deb` into a throwaway root, an
overlay of this machine's own root file system whose changes go to memory, so that the machine
is left as it was and no network is needed. There:

- the package's files are where it says, its launcher and metadata pass their validators, and
  its dependencies come from the libraries the program links;
- the launcher's Exec, as GLib reads it, starts the installed program;
- root's trial (a start, an alarm added, the close) writes root's own data folder and nothing
  under /usr, and seeds no one;
- an unprivileged user's first start and close write that user's data folder and nothing else,
  and the list is empty;
- `apt-get purge` takes every file of the package away, and the autostart entry that names it,
  leaves nothing of the program in /usr, and leaves the user's files as they were.

Runs as root (mounts need it), in a mount namespace of its own: every mount ends with the test.
Run: test_deb.py --source <source folder> --out <folder for the package> --xclose <xclose>
     [--package <a .deb built before, tested instead of building one>]
"""

import argparse
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

from rig import Rig, wait_until
from rig.form import add_alarm

ARGS = None
SKIPPED = 77  # ctest's SKIP_RETURN_CODE for this test
PACKAGE = "vexo-alarm"
PROGRAM = "/usr/bin/vexo-alarm"
LAUNCHER = "/usr/share/applications/vexo-alarm.desktop"
METAINFO = "/usr/share/metainfo/io.github.vexo_alarm.VexoAlarm.metainfo.xml"
AUTOSTART = "/etc/xdg/autostart/vexo-alarm.desktop"
USER = "vexo-user"
# Every file the package holds, and no other.
PACKAGE_FILES = {
    PROGRAM, LAUNCHER, METAINFO,
    "/usr/share/man/man1/vexo-alarm.1.gz",
    "/usr/share/pixmaps/vexo-alarm.xpm",
    "/usr/share/doc/vexo-alarm/changelog.gz",
    "/usr/share/doc/vexo-alarm/copyright",
    "/usr/share/lintian/overrides/vexo-alarm",
} | {f"/usr/share/icons/hicolor/{size}x{size}/apps/vexo-alarm.png"
     for size in (16, 22, 24, 32, 48, 64, 128, 256)}
# The entry the program writes when root ticks "Start Vexo alarm with windows".
AUTOSTART_ENTRY = (b'[Desktop Entry]\nType=Application\nName=Vexo alarm\n'
                   b'TryExec=/usr/bin/vexo-alarm\nExec="/usr/bin/vexo-alarm"\n'
                   b'X-GNOME-Autostart-enabled=true\n')
# GLib's reading of a desktop entry, as a session's autostart reads it: it skips an entry whose
# TryExec names no program.
GLIB_READS = (
    "import sys, gi; gi.require_version('Gio', '2.0')\n"
    "from gi.repository import Gio\n"
    "try:\n"
    "    Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\n"
    "    print('started')\n"
    "except TypeError:\n"
    "    print('skipped')\n")


def run(argv, timeout=120, **kwargs):
    result = subprocess.run(argv, capture_output=True, text=True, timeout=timeout, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} failed ({result.returncode}):\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


class ThrowawayRoot:
    """This machine's root file system seen through an overlay whose upper layer is a tmpfs: a
    chroot into it may install, run and purge what it likes, and the machine never sees it. The
    upper layer is the record of every change made inside."""

    def __init__(self):
        self.top = tempfile.mkdtemp(prefix="vexo-deb-root-")
        # The upper layer may not lie inside the lower one (the root file system): a tmpfs of its
        # own keeps it out.
        run(["mount", "-t", "tmpfs", "-o", "mode=0755", "vexo-deb", self.top])
        self.upper = os.path.join(self.top, "upper")
        work = os.path.join(self.top, "work")
        self.root = os.path.join(self.top, "root")
        for path in (self.upper, work, self.root):
            os.mkdir(path)
        run(["mount", "-t", "overlay", "overlay", "-o",
             f"lowerdir=/,upperdir={self.upper},workdir={work}", self.root])
        run(["mount", "-t", "proc", "proc", self.path("/proc")])
        run(["mount", "--rbind", "/dev", self.path("/dev")])
        for folder in ("/tmp", "/run"):
            run(["mount", "-t", "tmpfs", "-o", "mode=1777" if folder == "/tmp" else "mode=0755",
                 "vexo-deb", self.path(folder)])

    def close(self):
        subprocess.run(["umount", "--recursive", "--lazy", self.top], capture_output=True)
        os.rmdir(self.top)

    def path(self, inside):
        return os.path.join(self.root, inside.lstrip("/"))

    def command(self, argv, user=None):
        prefix = ["/usr/sbin/chroot"]
        if user:
            prefix.append(f"--userspec={user[0]}:{user[1]}")
        return prefix + [self.root] + argv

    def run(self, argv, env=None, timeout=300):
        env = env or {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL": "C",
                      "DEBIAN_FRONTEND": "noninteractive"}
        return run(self.command(argv), env=env, timeout=timeout)

    def read(self, inside):
        with open(self.path(inside), "rb") as file:
            return file.read()

    def changes(self):
        """Every entry of the upper layer: path inside -> what it is and when it was written."""
        found = {}
        for folder, dirs, files in os.walk(self.upper):
            for name in dirs + files:
                path = os.path.join(folder, name)
                info = os.lstat(path)
                inside = "/" + os.path.relpath(path, self.upper)
                # A folder counts by its mode and owner: its size and time change with what is
                # made in it, which counts by itself.
                found[inside] = ((info.st_mode, info.st_uid) if os.path.isdir(path) else
                                 (info.st_mode, info.st_uid, info.st_size, info.st_mtime_ns))
        return found


def changed_paths(before, after):
    return sorted(path for path, entry in after.items() if before.get(path) != entry)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The package is built once, by the command the README names, unless one is given.
        version = run(["dpkg-parsechangelog", "-S", "Version"], cwd=ARGS.source).strip()
        arch = run(["dpkg-architecture", "-qDEB_HOST_ARCH"]).strip()
        cls.version = version
        cls.deb = os.path.join(ARGS.out, f"{PACKAGE}_{version}_{arch}.deb")
        if ARGS.package:
            cls.deb = ARGS.package
            return
        out = subprocess.run([os.path.join(ARGS.source, "scripts", "package"), ARGS.out],
                             capture_output=True, text=True, timeout=1500)
        log = out.stdout + out.stderr
        if out.returncode != 0:
            raise AssertionError(f"scripts/package failed:\n{log[-6000:]}")
        # What lintian said, for the log.
        print(log[log.rfind("Built "):], file=sys.stderr)
        cls.build_log = log

    def test_build_is_hardened(self):
        """lintian cannot tell a program built without _FORTIFY_SOURCE from one whose calls needed
        no checked variant, and the package overrides its note: the build log must show it."""
        if ARGS.package:
            self.skipTest("no build log for a package built before")
        compiles = [line for line in self.build_log.splitlines()
                    if re.search(r"/c\+\+ .* -c \S+\.cpp$", line)]
        self.assertGreater(len(compiles), 50)
        for line in compiles:
            self.assertIn(" -D_FORTIFY_SOURCE=2 ", line)
            self.assertIn(" -fstack-protector-strong ", line)
            self.assertIn(" -O2 ", line)

    def test_lintian_finds_nothing_even_pedantic(self):
        result = subprocess.run(["lintian", "--display-info", "--pedantic", self.deb],
                                capture_output=True, text=True, timeout=600)
        print(f"lintian -I --pedantic: status {result.returncode}\n{result.stdout}",
              file=sys.stderr)
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)

    def test_appstream_validates_the_installed_tree(self):
        tree = tempfile.mkdtemp(prefix="vexo-deb-tree-")
        self.addCleanup(shutil.rmtree, tree)
        run(["dpkg-deb", "--extract", self.deb, tree])
        result = subprocess.run(["appstreamcli", "validate-tree", "--no-net", tree],
                                capture_output=True, text=True, timeout=120)
        print(f"appstreamcli validate-tree: status {result.returncode}\n{result.stdout}",
              file=sys.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(os.path.join(tree, METAINFO.lstrip("/"))) as file:
            metainfo = file.read()
        self.assertIn(f'<release version="{self.version}"', metainfo)
        self.assertIn("<project_license>GPL-3.0-or-later</project_license>", metainfo)


    def field(self, name):
        return run(["dpkg-deb", "--field", self.deb, name]).strip()

    def test_control_fields_name_the_version_and_the_linked_libraries(self):
        with open(os.path.join(ARGS.source, "CMakeLists.txt")) as file:
            project = re.search(r"project\(VexoAlarm VERSION (\S+)", file.read()).group(1)
        self.assertEqual(self.version, project, "the changelog and CMake disagree on the version")
        self.assertEqual((self.field("Section"), self.field("Priority")), ("utils", "optional"))
        self.assertEqual(self.field("Maintainer"),
                         "The Vexo alarm developers <vexo-alarm@users.noreply.github.com>")
        self.assertIn("gnome-shell-extension-appindicator", self.field("Suggests"))
        # shlibdeps: the Qt libraries the program links, with the versions it was built with.
        depends = self.field("Depends")
        for library in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libqt6dbus6"):
            self.assertRegex(depends, rf"(^|, ){library} \(>= 6\.", depends)
        for library in ("libxcb1", "libstdc\\+\\+6", "libc6"):
            self.assertRegex(depends, rf"(^|, ){library}( \(|,|$)", depends)

    def test_install_run_by_a_user_and_purge(self):
        host_had_program = os.path.lexists(PROGRAM)
        self.chroot = ThrowawayRoot()
        self.addCleanup(self.chroot.close)
        files = self.install()
        self.debian_tests()
        argv = self.launcher_command()
        self.root_trial(argv)
        user_files = self.first_run_of_a_user(argv)
        self.remove_and_purge(files, user_files)
        left = sorted(path for path in self.chroot.changes()
                      if path.startswith("/usr/") and "vexo" in path.lower()
                      and os.path.lexists(self.chroot.path(path)))
        self.assertEqual(left, [], "the program left files in /usr")
        # All of it happened in the throwaway root.
        self.assertEqual(os.path.lexists(PROGRAM), host_had_program,
                         "the package reached this machine's own root")

    def install(self):
        """apt-get install ./<package>.deb, as a user installs a downloaded package; checks where
        its files went and returns them."""
        chroot = self.chroot
        before = chroot.changes()
        name = os.path.basename(self.deb)
        shutil.copy(self.deb, chroot.path(f"/tmp/{name}"))
        chroot.run(["sh", "-c", f"cd /tmp && apt-get install --yes ./{name}"])

        listed = chroot.run(["dpkg", "--listfiles", PACKAGE]).split()
        files = {path for path in listed if not os.path.isdir(chroot.path(path))}
        self.assertEqual(files, PACKAGE_FILES)
        installed = set(changed_paths(before, chroot.changes()))
        self.assertLessEqual(files, installed, "the package's files did not come with it")
        program = os.stat(chroot.path(PROGRAM))
        self.assertEqual((program.st_uid, stat.S_IMODE(program.st_mode)), (0, 0o755))
        chroot.run(["desktop-file-validate", LAUNCHER])
        chroot.run(["appstreamcli", "validate", "--no-net", METAINFO])
        self.assertEqual(chroot.run([PROGRAM, "--version"]).splitlines()[0],
                         f"vexo-alarm {self.version}")
        return files

    def debian_tests(self):
        """The package's own test (debian/tests), as Debian's CI runs it: autopkgtest with the
        null runner, here inside the throwaway root, on the package built above."""
        chroot = self.chroot
        tests = chroot.path("/tmp/vexo-source/debian")
        shutil.copytree(os.path.join(ARGS.source, "debian"), tests, symlinks=True)
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL": "C.UTF-8",
               "DEBIAN_FRONTEND": "noninteractive", "HOME": "/root"}
        # autopkgtest updates apt's lists around the test: with the machine's sources set aside
        # it reads only its own folder of the package, and needs no network. The test's
        # dependencies are installed on this machine already.
        sources = [chroot.path("/etc/apt/sources.list")] + [
            os.path.join(chroot.path("/etc/apt/sources.list.d"), name)
            for name in os.listdir(chroot.path("/etc/apt/sources.list.d"))]
        aside = [path for path in sources if os.path.isfile(path)]
        for path in aside:
            os.rename(path, path + ".vexo-aside")
        try:
            result = subprocess.run(chroot.command(
                ["autopkgtest", "--no-built-binaries", f"/tmp/{os.path.basename(self.deb)}",
                 "/tmp/vexo-source/", "--", "null"]), env=env, capture_output=True, text=True,
                timeout=600)
        finally:
            for path in aside:
                os.rename(path + ".vexo-aside", path)
        print(f"autopkgtest: status {result.returncode}\n{result.stdout}{result.stderr}",
              file=sys.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"(?m)^smoke +PASS$")

    def launcher_command(self):
        """The command a desktop runs for the launcher, as GLib reads it: GLib refuses a
        launcher whose program is not there."""
        argv = self.chroot.run(["python3", "-c", (
            "import gi; gi.require_version('Gio', '2.0')\n"
            "from gi.repository import Gio, GLib\n"
            "try:\n"
            f"    info = Gio.DesktopAppInfo.new_from_filename({LAUNCHER!r})\n"
            "except TypeError:\n"
            "    raise SystemExit('GLib refuses the launcher: its Exec names no program')\n"
            "print('\\0'.join(GLib.shell_parse_argv(info.get_commandline())[1]))\n")])
        argv = argv.rstrip("\n").split("\0")
        self.assertEqual(argv, [PROGRAM])
        return argv

    def root_trial(self, argv):
        """Root starts the packaged program (as the README's autostart section leads it to),
        adds an alarm and closes: root's own data folder gets the files, /usr nothing."""
        chroot = self.chroot
        data = "/root/.local/share/vexo-alarm"
        # Root's files of this machine, if any, are not the trial's.
        shutil.rmtree(chroot.path(data), ignore_errors=True)
        before = chroot.changes()
        with Rig("deb-root", xclose=ARGS.xclose) as r:
            r.desktop.start()
            self.first_start_and_close(r, argv, (0, 0), "/root", "root",
                                       lambda window: add_alarm(r, window, "Root wake-up"))
        written = changed_paths(before, chroot.changes())
        self.assertEqual([path for path in written if path.startswith("/usr")], [], written)
        self.assertIn(f"{data}/Alarms.alm", written)
        self.assertTrue(chroot.read(f"{data}/Alarms.alm").endswith(b"=Root wake-up\r\n"))
        self.assertEqual(stat.S_IMODE(os.stat(chroot.path(data)).st_mode), 0o700)

    def first_run_of_a_user(self, argv):
        """A new unprivileged user starts the launcher's command and closes the window; returns
        the files it wrote, path -> bytes."""
        chroot = self.chroot
        chroot.run(["useradd", "--create-home", "--user-group", "--shell", "/bin/sh", USER])
        user = (int(chroot.run(["id", "-u", USER])), int(chroot.run(["id", "-g", USER])))
        home = f"/home/{USER}"
        data = f"{home}/.local/share/vexo-alarm"
        before = chroot.changes()
        with Rig("deb", xclose=ARGS.xclose) as r:
            r.desktop.start()
            self.first_start_and_close(r, argv, user, home, USER)
        # fontconfig keeps a cache of its own in ~/.cache when the machine's font cache is older
        # than a font folder (another package's fonts installed without their trigger run yet).
        written = [path for path in changed_paths(before, chroot.changes())
                   if not (path + "/").startswith(f"{home}/.cache/fontconfig/")
                   and path != f"{home}/.cache"]
        self.assertEqual(written, [f"{home}/.local", f"{home}/.local/share", data,
                                   f"{data}/Alarms.alm", f"{data}/vexo-alarm.INI"])
        for path in written:
            self.assertEqual(os.lstat(chroot.path(path)).st_uid, user[0], path)
        user_files = {path: chroot.read(path) for path in written[3:]}
        self.assertEqual(user_files[f"{data}/Alarms.alm"], b"")
        self.assertIn(b"BeepTone=700\r\n", user_files[f"{data}/vexo-alarm.INI"])
        return user_files

    def remove_and_purge(self, files, user_files):
        """Root had ticked the start-at-log-in box. Removing the package keeps that setting, as
        it keeps configuration; purging takes it away with every file of the package, and
        leaves the user's files as they were."""
        chroot = self.chroot
        os.makedirs(chroot.path(os.path.dirname(AUTOSTART)), exist_ok=True)
        with open(chroot.path(AUTOSTART), "wb") as file:
            file.write(AUTOSTART_ENTRY)
        self.assertEqual(chroot.run(["python3", "-c", GLIB_READS, AUTOSTART]), "started\n")
        chroot.run(["apt-get", "remove", "--yes", PACKAGE])
        self.assertFalse(os.path.lexists(chroot.path(PROGRAM)))
        self.assertEqual(chroot.read(AUTOSTART), AUTOSTART_ENTRY)
        # Log-ins no longer try to start the removed program.
        self.assertEqual(chroot.run(["python3", "-c", GLIB_READS, AUTOSTART]), "skipped\n")

        chroot.run(["apt-get", "purge", "--yes", PACKAGE])
        left = sorted(path for path in files | {AUTOSTART} if os.path.lexists(chroot.path(path)))
        self.assertEqual(left, [])
        self.assertFalse(os.path.lexists(chroot.path("/usr/share/doc/vexo-alarm")))
        status = subprocess.run(chroot.command(["dpkg-query", "--status", PACKAGE]),
                                capture_output=True, text=True)
        self.assertNotEqual(status.returncode, 0, status.stdout)
        for path, content in user_files.items():
            self.assertEqual(chroot.read(path), content, path)

    def first_start_and_close(self, r, argv, user, home, name, work=None):
        """The user's first start: the box about the missing alarms file, then the window (where
        work does what the user does in it), closed as its close button closes it."""
        runtime = f"/run/user/{user[0]}"
        os.makedirs(self.chroot.path(runtime), mode=0o700, exist_ok=True)
        os.chown(self.chroot.path(runtime), *user)
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "USER": name, "LOGNAME": name,
               "XDG_RUNTIME_DIR": runtime, "DISPLAY": r.desktop.display, "LC_ALL": "C",
               "QT_QPA_PLATFORM": "xcb", "DBUS_SESSION_BUS_ADDRESS": "disabled:",
               "PULSE_SERVER": f"unix:{runtime}/no-pulse"}
        log_path = os.path.join(r.root, "installed.log")
        with open(log_path, "wb") as log:
            program = subprocess.Popen(self.chroot.command(argv, user if user[0] else None),
                                       env=env, stdout=log,
                                       stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                       start_new_session=True)
        try:
            def output():
                with open(log_path, "rb") as file:
                    return file.read().decode(errors="replace")

            def shown():
                if program.poll() is not None:
                    raise AssertionError(f"ended early ({program.returncode}):\n{output()}")
                return r.screen.visible_boxes()
            wait_until(shown, 30, "the box about the missing alarms file")
            r.screen.answer_box()
            window = wait_until(lambda: shown() is not None and r.screen.main_window(), 30,
                                "the main window")
            if work:
                work(window)
            r.screen.close_main_window()
            try:
                code = program.wait(timeout=20)
            except subprocess.TimeoutExpired:
                raise AssertionError(f"the program did not end:\n{output()}")
            self.assertEqual(code, 0, output())
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()


def main():
    global ARGS
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--xclose", required=True)
    # A package built before, to test instead of building one.
    parser.add_argument("--package")
    ARGS, rest = parser.parse_known_args()
    ARGS.source, ARGS.out = os.path.abspath(ARGS.source), os.path.abspath(ARGS.out)
    ARGS.xclose = os.path.abspath(ARGS.xclose)
    if os.geteuid() != 0:
        # Mounting the throwaway root and installing into it need root.
        print("skipped: the package test installs into a throwaway root, which needs root",
              file=sys.stderr)
        sys.exit(SKIPPED)
    if os.environ.get("VEXO_DEB_NAMESPACE") != "1":
        # A mount namespace of the test's own: its mounts end with it, whatever happens.
        os.environ["VEXO_DEB_NAMESPACE"] = "1"
        os.execvp("unshare", ["unshare", "--mount", "--propagation", "private",
                              sys.executable, *sys.argv])
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
