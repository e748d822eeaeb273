// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vexo {

// The six regional time settings; the defaults are the values used when a setting is unreadable.
struct TimeSettings {
    bool hour24 = false;
    bool leadingZero = false;
    bool designatorBefore = false;
    std::string separator = ":"; // empty or one byte
    std::string am = "am";
    std::string pm = "pm";
    bool operator==(const TimeSettings&) const = default;
};

// hour 0..23, minute and second 0..59.
std::string timeText(int hour, int minute, int second, const TimeSettings& settings);
// The same text, put at the end of text: a caller that renders many reuses one buffer.
void appendTimeText(
    std::string& text, int hour, int minute, int second, const TimeSettings& settings);

} // namespace vexo
