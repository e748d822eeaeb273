// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/alarm_list.h"
#include "engine/clock.h"
#include "engine/time_text.h"

#include <bitset>
#include <cstdint>
#include <functional>

namespace vexo {

inline constexpr int kSecondsPerDay = 24 * 60 * 60;

// The seconds of the day at which the clock tick does more than show the time: a key is the clock
// text (an alarm rings), or the next second's (the sound output is readied), or the clock text is
// the one that moves the calendar, or the day begins.
class TickAgenda {
public:
    // Works the seconds out again only when the list's set of keys or the settings changed.
    void update(const AlarmList& list, const TimeSettings& settings);
    bool busyAt(int secondOfDay) const { return m_busy[static_cast<std::size_t>(secondOfDay)]; }

private:
    std::bitset<kSecondsPerDay> m_busy;
    bool m_known = false;
    std::uint64_t m_keys = 0;
    TimeSettings m_settings;
};

// The local time at a moment (seconds since the Unix epoch), by the zone's rules.
using LocalTimeAt = std::function<LocalTime(std::int64_t epochSecond)>;

// The first second from `from` on (seconds since the Unix epoch) whose local time of day is busy
// in the agenda, looking up to `horizon` seconds ahead; from + horizon when none is. A change of
// the zone's offset (daylight saving) on the way is found and followed, so a second skipped by it
// is never named and a second repeated by it is named again.
std::int64_t nextBusySecond(std::int64_t from, const TickAgenda& agenda, const LocalTimeAt& localAt,
    std::int64_t horizon = 3 * kSecondsPerDay);

// The zone's offset from UTC at a moment, in seconds.
std::int64_t offsetAt(std::int64_t epochSecond, const LocalTimeAt& localAt);
// The first second after `from` and no later than `until` whose offset differs from `offset`,
// or until + 1.
std::int64_t offsetChange(
    std::int64_t from, std::int64_t offset, std::int64_t until, const LocalTimeAt& localAt);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t daysFromCivil(int year, int month, int day);
// The local time of a moment given the seconds of the local clock since 1970-01-01 00:00:00.
LocalTime localFromCivil(std::int64_t civilSeconds, std::int64_t epochSecond);
// Seconds of the local clock since 1970-01-01 00:00:00 (so minus the epoch second: the offset).
std::int64_t civilSeconds(const LocalTime& t);

} // namespace vexo
