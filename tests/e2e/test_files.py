#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The program's two files, end to end: an alarms file full of awkward bytes survives a start and a
user's close exactly as the line rules say; a first start without files asks about the missing
alarms file before the window shows and leaves a zero-byte alarms file and a default settings file;
a termination signal saves both files like a close.

Run: test_files.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import signal
import time
import unittest

import rig
from rig import Rig, wait_until

PREFIX = b"Vexo alarm      Last message of alarm was: "
DEFAULT_INI = (b"[Settings]\r\nMessage=1\r\nFormTop=10\r\nFormLeft=10\r\nBeepTone=700\r\n"
               b"LastMessage=\r\n")


def far_key(hours):
    """A time text that the clock will not reach while the test runs."""
    return time.strftime("%H:%M:%S", time.localtime(time.time() + hours * 3600)).encode()


class AlarmsFile(unittest.TestCase):
    def test_crafted_file_is_saved_by_the_line_rules(self):
        k1, k2, k3, k4 = far_key(5), far_key(6), far_key(7), far_key(8)
        crafted = (
            b"\xef\xbb\xbf" + k1 + b"=after a byte-order mark\r\n"  # BOM stays in the key
            + k2 + b"=LF end\n"
            + k3 + b"=CR end\r"
            + b"abc\r\n"  # no "=": all message, stays
            + b"07:30:00=\r\n"  # empty message: purged
            + b"\r\n"  # blank line: purged
            + b"=\n\r"  # "=" then LF CR, two line ends: "=" and an empty line, both purged
            + b"   \r\n"  # blanks are a message
            + k4 + b"=a=b\r\n"  # the message is a=b
            + b"=no key\n"
            + k1 + b"=\xff\xfe bad \xc3( UTF-8 \x80\r\n"  # bytes pass as they are
            + k2 + b"=cut at the NUL\x00garbage\r\n" + k3 + b"=never seen\r\n\xff"
        )
        expected = (
            b"\xef\xbb\xbf" + k1 + b"=after a byte-order mark\r\n"
            + k2 + b"=LF end\r\n"
            + k3 + b"=CR end\r\n"
            + b"abc\r\n"
            + b"   \r\n"
            + k4 + b"=a=b\r\n"
            + b"=no key\r\n"
            + k1 + b"=\xff\xfe bad \xc3( UTF-8 \x80\r\n"
            + k2 + b"=cut at the NUL\r\n"
        )
        with Rig("files") as r:
            r.desktop.start()
            r.write_alarms(crafted)
            r.start_app()
            wait_until(r.screen.main_window, 20, "the main window")
            self.assertEqual(r.screen.visible_boxes(), [], "a file that loads needs no box")
            r.screen.close_main_window()
            r.assert_exit_ok()
            self.assertEqual(r.read(r.alarms_path), expected)
            self.assertEqual(r.read(r.ini_path), DEFAULT_INI)
            # What the NUL cut off is not lost: the file as it was is kept aside.
            self.assertEqual(r.read(r.alarms_path + ".bak"), crafted)
            # Saving replaces the file through a temporary one beside it; none may be left.
            self.assertEqual(sorted(os.listdir(r.folder)),
                             ["Alarms.alm", "Alarms.alm.bak", "vexo-alarm", "vexo-alarm.INI"])

    def test_edit_keeps_bytes_that_are_no_utf8(self):
        # A message from a file in another code page: typing at its end changes only that end.
        key = far_key(5)
        with Rig("edit-bytes") as r:
            r.desktop.start()
            r.write_alarms(key + b"=Caf\xe9 \xff\r\n" + key + b"=Th\xc3\xa9\r\n")
            r.start_app()
            main = wait_until(r.screen.main_window, 20, "the main window")
            # The cell editor on the first message has the focus as soon as the window has it.
            r.screen.xdotool("windowfocus", "--sync", str(main.id))
            r.screen.xdotool("key", "--window", str(main.id), "End")
            r.screen.xdotool("type", "--window", str(main.id), "!")
            r.screen.close_main_window()
            r.assert_exit_ok()
            self.assertEqual(r.read(r.alarms_path),
                             key + b"=Caf\xe9 \xff!\r\n" + key + b"=Th\xc3\xa9\r\n")

    def test_first_start_asks_before_the_window_shows(self):
        with Rig("first-start") as r:
            r.desktop.start()
            r.start_app()
            box = wait_until(lambda: (r.screen.visible_boxes() or [None])[0], 20,
                             "the load error box")
            # A plain notice: small, and no main window behind it yet.
            self.assertLess(box.width, 400, box)
            self.assertLess(box.height, 150, box)
            self.assertIsNone(r.screen.main_window(),
                              "the window showed before the box was answered")
            # The icon is added while the window is built, before the start sequence asks.
            self.assertEqual(r.screen.icon_colour(), "yellow")
            # The start sequence waits for the answer.
            time.sleep(1.0)
            self.assertIsNone(r.screen.main_window(), "the window showed while the box waited")
            r.screen.answer_box()
            main = wait_until(r.screen.main_window, 10, "the main window after the answer")
            self.assertEqual(r.screen.visible_boxes(), [])
            self.assertEqual((main.x, main.y), (10, 10), "first start stands at left 10, top 10")
            r.screen.close_main_window()
            r.assert_exit_ok()
            self.assertEqual(r.read(r.alarms_path), b"")
            self.assertEqual(r.read(r.ini_path), DEFAULT_INI)


class TerminationSignals(unittest.TestCase):
    def test_signal_saves_both_files_and_exits_0(self):
        key = far_key(9)
        ini = (b"[Settings]\r\nMessage=1\r\nFormTop=40\r\nFormLeft=50\r\nBeepTone=1500\r\n"
               b"LastMessage=" + PREFIX + b"Earlier\r\n")
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name), Rig("signal") as r:
                r.desktop.start()
                r.write_alarms(key + b"=Keep me\r\n\r\n" + key + b"=\r\n")
                r.write_ini(ini)
                r.start_app()
                main = wait_until(r.screen.main_window, 20, "the main window")
                self.assertEqual((main.x, main.y), (50, 40))
                wait_until(r.screen.tray_icon, 10, "the icon")
                r.app.send_signal(sig)
                r.assert_exit_ok()
                self.assertEqual(r.read(r.alarms_path), key + b"=Keep me\r\n")
                self.assertEqual(r.read(r.ini_path), ini)
                self.assertIsNone(r.screen.tray_icon(), "an icon was left in the notification area")

    def test_signal_while_the_first_box_waits(self):
        # The box goes, the start sequence finishes, and the close saves without the window
        # ever showing.
        with Rig("signal-box") as r:
            r.desktop.start()
            r.start_app()
            wait_until(r.screen.visible_boxes, 20, "the load error box")
            r.app.send_signal(signal.SIGTERM)
            r.assert_exit_ok()
            self.assertEqual(r.read(r.alarms_path), b"")
            self.assertEqual(r.read(r.ini_path), DEFAULT_INI)


if __name__ == "__main__":
    rig.main()
