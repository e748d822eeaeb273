# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The program's window as a user works it: adding an alarm through the "New alarm" pane."""

from .waits import wait_until
from .x11 import Window

# The window's layout: centres of the pane toggle, the message field and the add button.
TOGGLE, MESSAGE_FIELD, ADD_BUTTON = (84, 221), (92, 322), (85, 348)
EXPANDED_HEIGHT = 369
# The alarm list's place in the window's client area.
LIST_LEFT, LIST_TOP, LIST_WIDTH, LIST_HEIGHT = 0, 16, 193, 187


def click(r, window, point):
    r.screen.xdotool("mousemove", "--window", str(window.id), str(point[0]), str(point[1]),
                     "click", "1")


def list_pixels(r, window):
    """Colour counts over the alarm list as the screen shows it."""
    return r.screen.pixels(Window(window.id, window.x + LIST_LEFT, window.y + LIST_TOP,
                                  LIST_WIDTH, LIST_HEIGHT, True, False))


def add_alarm(r, window, message):
    """Opens the panes, types the message and presses "Add alarm", as a user would."""
    click(r, window, TOGGLE)
    window = wait_until(lambda: (lambda w: w if w and w.height == EXPANDED_HEIGHT else None)(
        r.screen.main_window()), 30, "the panes to open")
    r.screen.xdotool("windowfocus", "--sync", str(window.id))
    click(r, window, MESSAGE_FIELD)
    r.screen.xdotool("key", "ctrl+a")
    r.screen.xdotool("type", "--delay", "20", message)
    listed = list_pixels(r, window)
    click(r, window, ADD_BUTTON)
    # The add has been handled once the list shows the new row.
    wait_until(lambda: list_pixels(r, window) != listed, 20, "the new row in the list")
