// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_clock.h"

#include <ctime>

namespace vexo {

namespace {

    LocalTime localAt(time_t seconds)
    {
        // localtime_r alone keeps the time zone it met first; tzset notices a zone changed while
        // we run (a laptop that travels), at the cost of one stat of /etc/localtime.
        tzset();
        tm local {};
        localtime_r(&seconds, &local);
        LocalTime t;
        t.year = local.tm_year + 1900;
        t.month = local.tm_mon + 1;
        t.day = local.tm_mday;
        t.hour = local.tm_hour;
        t.minute = local.tm_min;
        t.second = local.tm_sec;
        t.epochMs = static_cast<std::int64_t>(seconds) * 1000;
        return t;
    }

} // namespace

LocalTime SystemClock::at(std::int64_t epochSecond) const
{
    return localAt(static_cast<time_t>(epochSecond));
}

std::int64_t SystemClock::steadyMs() const
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::int64_t SystemClock::epochMs() const
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

LocalTime SystemClock::now() const
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    LocalTime t = localAt(ts.tv_sec);
    t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    t.epochMs = static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    return t;
}

} // namespace vexo
