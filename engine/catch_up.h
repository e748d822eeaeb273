// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/alarm_list.h"
#include "engine/clock.h"
#include "engine/sleep_plan.h"
#include "engine/time_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexo {

// The longest gap between two ticks (a stall, heavy load, the clock set a little forward) that
// the later tick makes up for: what the seconds in between were due to ring rings then, as if
// each had had its tick. After a longer one (a suspend, a clock set far forward) those alarms are
// old news, and they are only named.
inline constexpr std::int64_t kCatchUpSeconds = 5 * 60;

// How many of the alarms passed over a stderr line names.
inline constexpr std::size_t kPassedNamed = 10;

// An alarm that a second without a tick was due to ring: the second's clock text and the message
// that would have rung.
struct PassedAlarm {
    std::string clockText;
    std::string message;
    friend bool operator==(const PassedAlarm&, const PassedAlarm&) = default;
};

// What the seconds that no tick rendered held.
struct MissedSeconds {
    // How far the clock went from the last tick to this one, in seconds.
    std::int64_t gap = 0;
    // After a gap of at most kCatchUpSeconds: the message of the alarm of the latest missed
    // second that had one, which rings now.
    std::optional<std::string> ring;
    // After a longer gap: how many alarms would have rung (each clock text once), and the first
    // kPassedNamed of them, earliest first.
    std::size_t passedOverCount = 0;
    std::vector<PassedAlarm> passedOver;
    // The local time of the latest missed second that showed the midnight text.
    std::optional<LocalTime> midnight;
};

// The seconds after `last` and before `now` (seconds since the Unix epoch): every second of the
// UTC clock in between, each rendered by the zone's rules of its own moment, so that a change of
// the offset (summer time) is no gap and a local hour that never comes rings nothing. Nothing
// when now is at most one second after last, or before it (the clock set back). A gap of more
// than a day and two hours is looked at over its last day and two hours only: every second of
// the day shows in them, whatever the offset does.
MissedSeconds missedSeconds(std::int64_t last, std::int64_t now, const AlarmList& list,
    const TimeSettings& settings, const LocalTimeAt& localAt);

// The line said on stderr for alarms passed over: how long the gap was, and which alarms (their
// messages cut short), with the count of those it does not name.
std::string passedOverText(const MissedSeconds& missed);

} // namespace vexo
