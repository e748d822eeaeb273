#include "platform/system_clock.h"

#include <ctime>

namespace vexo {

LocalTime SystemClock::now() const
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    // localtime_r alone keeps the time zone it met first; tzset notices a zone changed while we
    // run (a laptop that travels), at the cost of one stat of /etc/localtime.
    tzset();
    tm local {};
    const time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &local);

    LocalTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    t.epochMs = static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    return t;
}

} // namespace vexo
