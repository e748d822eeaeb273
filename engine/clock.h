// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace vexo {

// The whole second (since the Unix epoch) that a moment given in milliseconds lies in, before
// 1970 too.
constexpr std::int64_t floorSecond(std::int64_t epochMs)
{
    return epochMs / 1000 - (epochMs % 1000 < 0 ? 1 : 0);
}

// The clock's timers fire this long after each multiple of their period, so that a tick never
// reads the moment before its second.
inline constexpr std::int64_t kTickPhaseMs = 2;

// A moment of local wall-clock time.
struct LocalTime {
    int year = 2000;
    int month = 1; // 1..12
    int day = 1; // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    std::int64_t epochMs = 0; // the same moment in milliseconds since the Unix epoch
};

// The tick asks a clock for "now", so that tests can set the time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
    // The local time at another moment (seconds since the Unix epoch), by the zone's rules. By
    // default with the zone's offset of now.
    virtual LocalTime at(std::int64_t epochSecond) const;
    // Milliseconds on a clock that no one sets, from any start. By default the wall clock's.
    virtual std::int64_t steadyMs() const { return now().epochMs; }
    // Milliseconds since the Unix epoch on the wall clock: all a timer needs, without the work of
    // the local time. By default now()'s.
    virtual std::int64_t epochMs() const { return now().epochMs; }
};

} // namespace vexo
