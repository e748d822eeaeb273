// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/time_text.h"

namespace vexo {

namespace {

    // Values below 100 are built digit by digit, without a temporary string: 7 gives "7", or "07"
    // with twoDigits, and 42 gives "42".
    void appendNumber(std::string& out, int value, bool twoDigits)
    {
        if (value < 0) {
            out.push_back('-');
            value = -value;
        }
        if (twoDigits && value < 10)
            out.push_back('0');
        if (value < 100) {
            if (value >= 10)
                out.push_back(static_cast<char>('0' + value / 10));
            out.push_back(static_cast<char>('0' + value % 10));
        } else {
            out.append(std::to_string(value));
        }
    }

} // namespace

std::string timeText(int hour, int minute, int second, const TimeSettings& settings)
{
    std::string text;
    appendTimeText(text, hour, minute, second, settings);
    return text;
}

// Only appends, so a caller that reuses a buffer clears it first. Alarm keys are compared with
// this text byte for byte, so any change in its form changes which keys match. With the default
// settings 13:05:09 gives "1:05:09 pm".
void appendTimeText(
    std::string& text, int hour, int minute, int second, const TimeSettings& settings)
{
    int shownHour = hour;
    if (!settings.hour24) {
        // Midnight is 12 AM and noon stays 12 PM.
        if (hour == 0)
            shownHour = 12;
        else if (hour > 12)
            shownHour = hour - 12;
    }
    // Chosen by the 24-hour value, not shownHour: hours 0 and 12 both show 12 but take am and pm.
    const std::string& designator = hour < 12 ? settings.am : settings.pm;
    // The space stays even when the designator is empty.
    if (!settings.hour24 && settings.designatorBefore) {
        text.append(designator);
        text.push_back(' ');
    }
    // leadingZero affects the hour alone; minutes and seconds are padded regardless.
    appendNumber(text, shownHour, settings.leadingZero);
    text.append(settings.separator);
    appendNumber(text, minute, true);
    text.append(settings.separator);
    appendNumber(text, second, true);
    if (!settings.hour24 && !settings.designatorBefore) {
        text.push_back(' ');
        text.append(designator);
    }
}

} // namespace vexo
