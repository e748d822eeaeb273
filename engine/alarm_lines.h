// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/alarm_list.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vexo {

// The line end that every file of the program writes.
inline constexpr std::string_view kLineEnd = "\r\n";

// How many bytes of line end stand at bytes[at]: 2 for the pair CR LF, 1 for a CR or an LF alone,
// 0 for any other byte or past the end. LF CR is thus two line ends, with an empty line between.
inline std::size_t lineEndLength(std::string_view bytes, std::size_t at)
{
    if (at >= bytes.size() || (bytes[at] != '\r' && bytes[at] != '\n'))
        return 0;
    return bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
}

// How many bytes of a file the list takes in: everything before the first NUL, which ends the
// text. Fewer than the file holds means that a load leaves the rest out.
std::size_t listTextLength(std::string_view bytes);
// CR, LF and the pair CR LF each end a line (lineEndLength). The text ends at listTextLength. A
// last line without an end is a line; an empty text has none.
AlarmList splitLines(std::string_view bytes);
// Every line followed by CR LF; no lines give no bytes.
std::string joinLines(const AlarmList& lines);

} // namespace vexo
