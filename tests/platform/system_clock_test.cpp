// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace vexo {
namespace {

    // Sets TZ for one test and puts the old value back.
    class ZoneTest : public testing::Test {
    protected:
        void SetUp() override
        {
            if (const char* old = std::getenv("TZ"))
                m_old = old;
        }
        void TearDown() override
        {
            if (m_old)
                setenv("TZ", m_old->c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
        }

    private:
        std::optional<std::string> m_old;
    };

    std::int64_t realtimeMs()
    {
        timespec ts {};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }

    // Every field against the same moment read independently, in a zone half an hour off the hour.
    void expectLocalTime(
        const LocalTime& t, std::int64_t before, std::int64_t after, int offsetSeconds)
    {
        EXPECT_GE(t.epochMs, before);
        EXPECT_LE(t.epochMs, after);
        EXPECT_EQ(t.millisecond, t.epochMs % 1000);
        const time_t shifted = static_cast<time_t>(t.epochMs / 1000) + offsetSeconds;
        tm want {};
        gmtime_r(&shifted, &want);
        EXPECT_EQ(t.year, want.tm_year + 1900);
        EXPECT_EQ(t.month, want.tm_mon + 1);
        EXPECT_EQ(t.day, want.tm_mday);
        EXPECT_EQ(t.hour, want.tm_hour);
        EXPECT_EQ(t.minute, want.tm_min);
        EXPECT_EQ(t.second, want.tm_sec);
    }

    TEST_F(ZoneTest, SystemClockReadsLocalTimeAndFollowsAZoneChange)
    {
        const SystemClock clock;
        setenv("TZ", "UTC0", 1);
        auto before = realtimeMs();
        auto t = clock.now();
        expectLocalTime(t, before, realtimeMs(), 0);

        // POSIX zones count west as positive: this one is five and a half hours east of UTC.
        setenv("TZ", "XST-5:30", 1);
        before = realtimeMs();
        t = clock.now();
        expectLocalTime(t, before, realtimeMs(), 5 * 3600 + 1800);

        // What the timers read is the moment itself, in any zone.
        before = realtimeMs();
        const std::int64_t ms = clock.epochMs();
        EXPECT_GE(ms, before);
        EXPECT_LE(ms, realtimeMs());
    }

} // namespace
} // namespace vexo
