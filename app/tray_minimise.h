// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// A window minimised to the notification area: only the icon is left, no window and no taskbar
// entry, until the icon brings it back.

// Called at each change of the window's state: a minimised window that is still shown is hidden
// once the event loop has run, unless it was restored by then.
void hideWhenMinimised(QWidget& window);
// Shows the window again, raised and active, with the box that waits for its answer (a window
// manager minimises it with the window it belongs to) in front of it.
void restoreMinimised(QWidget& window);
