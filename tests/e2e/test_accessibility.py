#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The window as a screen reader sees it, through AT-SPI on a private session bus with the
accessibility bus enabled (at-spi-bus-launcher), read with pyatspi:

- each field is named by its label and related to it ("Time", "Message", "Beep tone");
- the pane toggle is the button "New alarm" and says whether the panes are open; pressing it
  through AT-SPI opens them;
- the spin fields report their values and limits, and take a value set through AT-SPI;
- the calendar's month buttons have names;
- the banner is a notification named with the whole last message; when an alarm fires it
  announces the new message (it shows afresh and its name changes), whatever has the focus;
- Shift+Tab from the alarm list leaves it backwards, as Tab leaves it forwards.

An alarm is added the way a screen-reader user does, wholly through AT-SPI: time and message
set through the Value and EditableText interfaces, "Add alarm" pressed through its action.

Run: test_accessibility.py --binary <vexo-alarm> --xclose <xclose>
"""

import os
import subprocess
import time
import unittest

import rig
from rig import Rig, wait_until

PREFIX = "Vexo alarm      Last message of alarm was: "
EXPANDED_HEIGHT = 369


def start_accessibility_bus(r):
    """The rig's session bus with the accessibility bus launcher on it, accessibility on;
    returns the session bus address. The rig ends both by PID; the accessibility bus and its
    registry end with the launcher."""
    address = r.bus.start()

    # Asked for by name before the launcher started here owns it, the session bus would start a
    # second launcher of its own, with accessibility as the desktop's settings say (off), and
    # the first to take the name wins: under load now and then the second, and Qt then never
    # joins. So the wait asks the bus who owns the name, which starts nothing.
    def owned():
        reply = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
             "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
             "org.a11y.Bus"],
            env=r.base_env(), capture_output=True, text=True, timeout=10)
        return reply.returncode == 0 and "true" in reply.stdout
    r.spawn("at-spi-bus-launcher",
             ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"],
             env=r.base_env())
    wait_until(owned, 10, "the accessibility bus")
    enabled = subprocess.run(
        ["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
         "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Get", "org.a11y.Status",
         "IsEnabled"], env=r.base_env(), capture_output=True, text=True, timeout=10)
    assert "true" in enabled.stdout, f"accessibility is off on the bus: {enabled.stdout}"
    return address


class Tree:
    """The program's accessible objects, read through pyatspi in this process."""

    def __init__(self, pyatspi, app):
        self.pyatspi = pyatspi
        self.app = app

    def all(self):
        found, stack = [], [self.app]
        while stack:
            node = stack.pop()
            found.append(node)
            stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        return found

    def find(self, role, name):
        for node in self.all():
            if node.getRoleName() == role and node.name == name:
                return node
        raise AssertionError(f"no {role} named {name!r}; the tree has: " + ", ".join(
            sorted({f"{n.getRoleName()} {n.name!r}" for n in self.all()
                    if n.getRoleName() not in ("table cell", "table row header",
                                               "table column header")})))

    def states(self, node):
        return {self.pyatspi.stateToString(s) for s in node.getState().getStates()}

    def labelled_by(self, node):
        return [rel.getTarget(i).name for rel in node.getRelationSet()
                if rel.getRelationType() == self.pyatspi.RELATION_LABELLED_BY
                for i in range(rel.getNTargets())]

    def press(self, node):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        self.assertion(("Press" in names), f"no Press action: {names}")
        action.doAction(names.index("Press"))

    @staticmethod
    def assertion(ok, message):
        if not ok:
            raise AssertionError(message)

    def focused(self):
        """The objects with the keyboard focus. Qt's item views also call their current cell
        focused, whether or not the view has the focus: cells are left out."""
        return [n for n in self.all()
                if n.getRoleName() != "table cell" and "focused" in self.states(n)]


class ScreenReaderView(unittest.TestCase):
    def test_names_values_banner_and_backtab(self):
        with Rig("a11y") as r:
            r.desktop.start()
            address = start_accessibility_bus(r)
            r.write_alarms(b"")
            r.write_ini(b"[Settings]\r\nLastMessage=" + PREFIX.encode() + b"Earlier\r\n")
            r.start_app()
            main = wait_until(r.screen.main_window, 30, "the main window")

            # pyatspi finds the accessibility bus through the session bus of its process.
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
            os.environ["DISPLAY"] = r.desktop.display
            import pyatspi
            from gi.repository import GLib

            def program():
                desktop = pyatspi.Registry.getDesktop(0)
                apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
                return next((a for a in apps if a and a.name == "vexo-alarm"), None)
            tree = Tree(pyatspi, wait_until(program, 20, "the program on the accessibility bus"))

            # Fields named by their labels, tied to them.
            fields = {"Time": "spin button", "Message": "text", "Beep tone": "spin button"}
            for label, role in fields.items():
                with self.subTest(field=label):
                    field = tree.find(role, label)
                    self.assertIn(label, tree.labelled_by(field))

            # Values and limits.
            time_field = tree.find("spin button", "Time")
            value = time_field.queryValue()
            self.assertEqual((value.currentValue, value.minimumValue, value.maximumValue),
                             (15 * 3600 + 53 * 60 + 8, 0, 86399))
            beep = tree.find("spin button", "Beep tone").queryValue()
            self.assertEqual((beep.currentValue, beep.minimumValue, beep.maximumValue),
                             (700, 300, 2000))

            # The month buttons.
            tree.find("push button", "Previous month")
            tree.find("push button", "Next month")

            # The banner holds the whole last message, not the window that scrolls by.
            banner = tree.find("notification", PREFIX + "Earlier")

            # The pane toggle: named by its hint, collapsed, then opened through AT-SPI.
            toggle = tree.find("push button", "New alarm")
            self.assertTrue({"expandable", "collapsed"} <= tree.states(toggle))
            self.assertNotIn("expanded", tree.states(toggle))
            tree.press(toggle)
            wait_until(lambda: (r.screen.main_window() or main).height == EXPANDED_HEIGHT, 10,
                       "the panes to open")
            self.assertIn("expanded", tree.states(toggle))

            # An alarm added through AT-SPI alone, a few seconds ahead.
            events = []
            listener = lambda event: events.append(
                (event.type, event.source.getRoleName(), event.source.name, event.detail1))
            pyatspi.Registry.registerEventListener(
                listener, "object:state-changed:showing", "object:property-change:accessible-name")
            message = tree.find("text", "Message")
            message.queryEditableText().setTextContents("Tea time")
            add = tree.find("push button", "Add alarm")
            # A machine so busy that the alarm's second passed before it was in the list tries
            # again with a later one.
            for attempt in range(3):
                due = int(time.time()) + 4 + 2 * attempt
                local = time.localtime(due)
                time_field.queryValue().currentValue = (
                    local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec)
                tree.press(add)
                if time.time() < due - 0.5:
                    break
            else:
                self.fail("the alarm could not be added ahead of its second")

            def announced():
                GLib.MainContext.default().iteration(False)
                return ("object:state-changed:showing", "notification", PREFIX + "Tea time",
                        1) in events
            wait_until(announced, 20, "the banner to announce the alarm", interval=0.01)
            self.assertIn(("object:property-change:accessible-name", "notification",
                           PREFIX + "Tea time", 0), events)
            self.assertEqual(banner.name, PREFIX + "Tea time")
            pyatspi.Registry.deregisterEventListener(
                listener, "object:state-changed:showing", "object:property-change:accessible-name")
            r.screen.click_icon()

            # Shift+Tab from the alarm list goes back to the tab stop before it: the pane
            # toggle, with the panes closed again.
            tree.press(toggle)
            wait_until(lambda: (r.screen.main_window() or main).height != EXPANDED_HEIGHT, 10,
                       "the panes to close")
            window = r.screen.main_window()
            r.screen.xdotool("windowfocus", "--sync", str(window.id))
            # The list's cell editor has had the focus since the start; being the grid's inside,
            # it has no accessible object of its own.
            tree.find("table", "Alarms")
            self.assertEqual(tree.focused(), [])
            r.screen.xdotool("key", "shift+Tab")
            wait_until(lambda: [n.name for n in tree.focused()] == ["New alarm"], 10,
                       "the focus on the pane toggle after Shift+Tab")

            r.screen.close_main_window()
            r.assert_exit_ok()


if __name__ == "__main__":
    rig.main()
