# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""X11: what the tests see of the program's windows and bell on an X display (or XWayland), and
how they click and type as a user does."""

import ctypes
import os
import random
import select
import subprocess
import time

from .bell import bell_colour, find_bell, parse_txt
from .waits import wait_until


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
# Qt sends its answer to the root window for the clients that watch its structure.
_STRUCTURE_NOTIFY = 1 << 17


class _Xlib:
    """The few X calls that no command-line tool answers or times well enough: who owns a
    selection, a mouse press through XTEST whose moment is known to the millisecond (xdotool
    spends some 15 ms starting and holds a click's button for 100 ms), and a ping that the
    program answers only once it has handled all input sent before it."""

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
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(_XEvent)]
        lib.XPending.argtypes = [ctypes.c_void_p]
        lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        lib.XConnectionNumber.argtypes = [ctypes.c_void_p]
        lib.XFlush.argtypes = [ctypes.c_void_p]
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

    def ping(self, display, window, timeout):
        """Sends _NET_WM_PING to a window and waits for its answer on the root window. A Qt
        program answers from its event loop, after the input events that came before the ping:
        the answer says that it has handled them. False when no answer came in time."""
        lib = self.lib
        handle = self._open(display)
        try:
            root = lib.XDefaultRootWindow(handle)
            lib.XSelectInput(handle, root, _STRUCTURE_NOTIFY)
            protocols = lib.XInternAtom(handle, b"WM_PROTOCOLS", 0)
            ping = lib.XInternAtom(handle, b"_NET_WM_PING", 0)
            stamp = random.randrange(1, 1 << 31)
            event = _XEvent()
            event.client.type = _CLIENT_MESSAGE
            event.client.window = window
            event.client.message_type = protocols
            event.client.format = 32
            event.client.data[:] = [ping, stamp, window, 0, 0]
            lib.XSendEvent(handle, window, 0, 0, ctypes.byref(event))
            lib.XFlush(handle)
            deadline = time.monotonic() + timeout
            answer = _XEvent()
            while True:
                while lib.XPending(handle):
                    lib.XNextEvent(handle, ctypes.byref(answer))
                    if (answer.type == _CLIENT_MESSAGE and answer.client.message_type == protocols
                            and answer.client.data[0] == ping and answer.client.data[1] == stamp):
                        return True
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                select.select([lib.XConnectionNumber(handle)], [], [], min(left, 0.1))
        finally:
            lib.XCloseDisplay(handle)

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


def xlib():
    global _xlib
    if _xlib is None:
        _xlib = _Xlib()
    return _xlib


def selection_owned(display, selection):
    """Whether some client owns an X selection (a tray's _NET_SYSTEM_TRAY_S0, a window
    manager's WM_S0) on the display."""
    return xlib().selection_owned(display, selection)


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


class Screen:
    """The probes and the hands of a test on its desktop's X display (`rig.screen`): the
    program's windows, the screen's pixels and the bell in them, clicks and keys. Where the
    desktop composes the screen itself (KWin on Wayland), the screen's pixels come from its
    picture of it."""

    def __init__(self, rig):
        self.rig = rig

    def xdotool(self, *args):
        result = self.rig.run(["xdotool", *args])
        if result.returncode != 0 and result.stderr.strip():
            raise AssertionError(f"xdotool {' '.join(args)}: {result.stderr}")
        return result.stdout

    def window(self, wid):
        """The window's geometry and state, or None when it is gone."""
        info = self.rig.run(["xwininfo", "-id", str(wid)])
        if info.returncode != 0:
            return None
        fields = {}
        for line in info.stdout.splitlines():
            if ":" in line:
                key, _, value = line.strip().partition(":")
                fields[key.strip()] = value.strip()
        types = self.rig.run(["xprop", "-id", str(wid), "_NET_WM_WINDOW_TYPE"]).stdout
        try:
            return Window(int(wid), int(fields["Absolute upper-left X"]),
                          int(fields["Absolute upper-left Y"]), int(fields["Width"]),
                          int(fields["Height"]), fields.get("Map State") == "IsViewable",
                          "_NET_WM_WINDOW_TYPE_DIALOG" in types)
        except KeyError:
            return None  # gone between the two questions

    def frame(self, wid):
        """The window as the window manager draws it: the ancestor of the window that is a child
        of the root window (the frame a reparenting window manager made), or the window itself
        when nothing framed it. None when it is gone."""
        top = str(wid)
        while True:
            tree = self.rig.run(["xwininfo", "-children", "-id", top])
            if tree.returncode != 0:
                return None
            parent = root = None
            for line in tree.stdout.splitlines():
                line = line.strip()
                if line.startswith("Root window id:"):
                    root = line.split()[3]
                elif line.startswith("Parent window id:"):
                    parent = line.split()[3]
            if parent is None or parent == root:
                return self.window(int(top, 0))
            top = parent

    def named_windows(self):
        """Every top-level window titled "Vexo alarm": the main window and the program's boxes
        (the notification-area icon has no title)."""
        ids = self.rig.run(["xdotool", "search", "--name", "^Vexo alarm$"]).stdout.split()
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
        ids = self.rig.run(["xdotool", "search", "--class", "vexo-alarm"]).stdout.split()
        for wid in ids:
            w = self.window(wid)
            if w and w.viewable and (w.width, w.height) == (22, 22):
                return w
        return None

    def _crop(self, area, composed=False):
        """ImageMagick's txt: of an area (x, y, width, height) of the screen: the X root
        window's, or with `composed` the desktop's own picture of its screen where it makes one
        (an X screenshot on a Wayland session shows XWayland's windows only)."""
        x, y, width, height = area
        screen = self.rig.desktop.composed_screen() if composed else None
        source = ["convert", screen] if screen else ["import", "-window", "root"]
        result = subprocess.run(source + ["-crop", f"{width}x{height}+{x}+{y}", "-depth", "8",
                                          "txt:-"],
                                env=self.rig.base_env(), capture_output=True, text=True,
                                timeout=60)
        if result.returncode != 0:
            raise AssertionError(f"screenshot failed: {result.stderr}")
        return result.stdout

    def pixels(self, window):
        """Colour -> pixel count over the window's area, read from the screen as it shows."""
        counts = {}
        area = (window.x, window.y, window.width, window.height)
        for colour in parse_txt(self._crop(area)).values():
            counts[colour] = counts.get(colour, 0) + 1
        return counts

    def colours(self, area):
        """The colours of an area (x, y, width, height) of the screen as it shows, by point."""
        x, y = area[:2]
        # The crop's own coordinates start at 0.
        return {(px + x, py + y): c
                for (px, py), c in parse_txt(self._crop(area, composed=True)).items()}

    def bell(self, area):
        """The bell in that area of the screen, or None."""
        return find_bell(self.colours(area))

    def save_zoomed(self, bell, path, factor=8, margin=6):
        """A zoomed picture of the bell and the panel around it, for a person to look at."""
        x, y, width, height = bell.box
        crop = f"{width + 2 * margin}x{height + 2 * margin}+{x - margin}+{y - margin}"
        screen = self.rig.desktop.composed_screen() or self.screenshot("zoomed-source")
        subprocess.run(["convert", screen, "-crop", crop, "+repage", "-scale",
                        f"{factor * 100}%", path], capture_output=True, timeout=60)

    def screenshot(self, name):
        path = os.path.join(self.rig.root, f"{name}.png")
        subprocess.run(["import", "-window", "root", path], env=self.rig.base_env(),
                       capture_output=True, timeout=60)
        return path

    def icon_colour(self):
        """'yellow', 'red', or a description of what the icon shows instead."""
        icon = self.tray_icon()
        if not icon:
            return "no icon"
        return bell_colour(self.pixels(icon))

    def click_icon(self, repeat=1, button=1):
        """Clicks the XEmbed icon: button 1 left, 2 middle, 3 right."""
        icon = self.tray_icon()
        if not icon:
            raise AssertionError("no notification-area icon to click")
        args = ["mousemove", "--window", str(icon.id), "11", "11", "click"]
        if repeat > 1:
            args += ["--repeat", str(repeat), "--delay", "80"]
        self.xdotool(*args, str(button))

    def caught_up(self, window=None, timeout=30):
        """Returns once the program has handled every input event sent before this call: the
        end of a wait for something that must not happen (a window that must not show, a colour
        that must not change). `window` is any of the program's top-level windows, the main
        window by default."""
        window = window or self.main_window(viewable=False)
        if not window:
            raise AssertionError("no window of the program's to ping")
        # Twice: Qt answers a ping as it reads it, but hands the input read in the same batch on
        # to its widgets only after the batch; the second ping comes in a later batch.
        for _ in range(2):
            if not xlib().ping(self.rig.desktop.display, window.id, timeout):
                raise AssertionError(f"the program did not answer a ping in {timeout} s")

    def click_icon_timed(self):
        """A left click on the icon; returns the wall time of the press, which is what the
        program reacts to."""
        icon = self.tray_icon()
        if not icon:
            raise AssertionError("no notification-area icon to click")
        return xlib().timed_click(self.rig.desktop.display, icon.x + 11, icon.y + 11)

    def close_main_window(self):
        """What a window manager's close button does: WM_DELETE_WINDOW to the main window.
        Returns the wall time just before the message was sent."""
        window = self.main_window(viewable=False)
        if not window:
            raise AssertionError("no main window to close")
        started = time.time()
        self.close_window(window)
        return started

    def close_window(self, window):
        """WM_DELETE_WINDOW to one window, through the rig's copy of xclose."""
        result = self.rig.run([self.rig.xclose, str(window.id)])
        if result.returncode != 0:
            raise AssertionError(f"xclose failed: {result.stderr}")

    def answer_box(self):
        """Answers the box on screen with Return, as a user at the keyboard would."""
        box = wait_until(lambda: (self.visible_boxes() or [None])[0], 30, "a box")
        # Typed through XTEST into the box, which has the keyboard focus: no window manager is
        # needed to give it.
        self.xdotool("windowfocus", "--sync", str(box.id))
        self.xdotool("key", "Return")
        return box
