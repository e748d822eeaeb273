// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace vexo {

// Says text on stderr as one line, "vexo-alarm: <text>", written whole in one call so that lines
// of two threads never mix. The program has no log: this is how a user at a terminal learns what
// a window could not show, such as a file that was not saved and why. A stderr that is closed or
// whose reader has gone changes nothing.
void stderrLine(std::string_view text);

} // namespace vexo
