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

// Compares the clock text with the key of every row, title row included, re-reading the row
// count before each row. Returns the message of the last matching row, if any row matched.
std::optional<std::string> scanAlarms(const AlarmList& list, std::string_view clockText);

struct AlarmScan {
    // The message of the last row whose key is the clock text, if any row's is.
    std::optional<std::string> message;
    // Some row's key is the next second's clock text: an alarm is due then.
    bool dueNext = false;
};

// scanAlarms, which also looks out for the next second's alarm in the same pass.
AlarmScan scanAlarms(
    const AlarmList& list, std::string_view clockText, std::string_view nextClockText);

std::string composeLastMessage(std::string_view alarmMessage);

} // namespace vexo
