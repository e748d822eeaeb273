// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/environment.h"
#include "platform/exe_path.h"
#include "platform/system_clock.h"

#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace vexo {
namespace {

    // Each value lives in the slot's own buffer: the environment points at it, no copy is made
    // however many values come, and a value that does not fit changes nothing.
    TEST(EnvironmentSlot, SetsWithoutCopiesAndTakesItBack)
    {
        constexpr const char* name = "VEXO_TEST_SLOT";
        ::unsetenv(name);
        {
            EnvironmentSlot slot(name, 8);
            for (int i = 0; i < 1000; ++i) {
                ASSERT_TRUE(slot.set("t" + std::to_string(i)));
                ASSERT_EQ(std::getenv(name), slot.value());
            }
            EXPECT_STREQ(std::getenv(name), "t999");
            EXPECT_FALSE(slot.set("123456789"));
            EXPECT_FALSE(slot.set(std::string("a\0b", 3)));
            EXPECT_STREQ(std::getenv(name), "t999");
            slot.clear();
            EXPECT_EQ(std::getenv(name), nullptr);
            // Taken out by someone else (Qt, once it used the value), it comes back when set.
            ASSERT_TRUE(slot.set("again"));
            ::unsetenv(name);
            ASSERT_TRUE(slot.set("back"));
            EXPECT_EQ(std::getenv(name), slot.value());
            // One set by someone else since is theirs, and stays.
            ::setenv(name, "theirs", 1);
            slot.clear();
            EXPECT_STREQ(std::getenv(name), "theirs");
            ASSERT_TRUE(slot.set("mine"));
        }
        EXPECT_EQ(std::getenv(name), nullptr);
    }

    TEST(ExecutablePath, IsTheRunningProgram)
    {
        const std::string path = executablePath();
        EXPECT_EQ(path, std::filesystem::read_symlink("/proc/self/exe").string());
        EXPECT_EQ(std::filesystem::path(path).filename(), "platform_tests");
    }

    // A path longer than any first guess at its length comes back whole: this test binary, copied
    // deep into a temporary folder, runs the test above from there.
    TEST(ExecutablePath, LongPathComesBackWhole)
    {
        test::TempDir dir;
        std::filesystem::path deep = dir.path();
        for (int level = 0; level < 8; ++level)
            deep /= std::string(100, static_cast<char>('a' + level));
        std::filesystem::create_directories(deep);
        const auto copy = deep / "platform_tests";
        std::filesystem::copy_file("/proc/self/exe", copy);
        ASSERT_GT(copy.string().size(), 800u);
        const std::string command = "'" + copy.string()
            + "' --gtest_filter=ExecutablePath.IsTheRunningProgram >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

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
