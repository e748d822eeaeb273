// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Names, states and values for assistive technology (AT-SPI on Linux) where Qt's own accessible
// objects say too little: the pane toggle's open state and the banner as the alarm's
// notification. Installed once per process; the window calls it when it is built.
void installAccessibility();
