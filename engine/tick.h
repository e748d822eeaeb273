// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/alarm_list.h"

#include <optional>
#include <string>
#include <string_view>

namespace vexo {

// What the clock tick puts before an alarm's message to form the banner text.
inline constexpr std::string_view kBannerPrefix = "Vexo alarm      Last message of alarm was: ";
// Only this exact clock text moves the calendar at midnight.
inline constexpr std::string_view kMidnightText = "0:00:00";

// The message of the last row whose key is the clock text, title row and blank row included, if
// any row's is. The list's index of keys is asked first: the lines are read only on a second
// whose text is a key.
std::optional<std::string> scanAlarms(const AlarmList& list, std::string_view clockText);

// Some row may have text as its key: an alarm may be due when the clock shows it. Never false
// for a key a row holds; true for one it does not only as rarely as two keys share a 64-bit hash.
bool alarmMayBeDue(const AlarmList& list, std::string_view text);
// The part of that answer the index does not give: the title row's text, and the empty text on
// the blank row of an empty list.
bool dueWithoutKey(const AlarmList& list, std::string_view text);

std::string composeLastMessage(std::string_view alarmMessage);

} // namespace vexo
