// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A tick that comes late makes up for the seconds it missed: their alarms ring as if each second
// had had its tick, up to a gap of five minutes; after a longer one they are only named.
#include "engine/catch_up.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexo {
namespace {

    // 2027-03-28 01:00 UTC, when Berlin's clocks go from 2:00 to 3:00; they go back from 3:00 to
    // 2:00 at 2027-10-31 01:00 UTC.
    constexpr std::int64_t kSpring = 1'837'818'000;
    constexpr std::int64_t kAutumn = 1'856'566'800;

    LocalTime berlin(std::int64_t t)
    {
        const std::int64_t offset = t >= kSpring && t < kAutumn ? 7200 : 3600;
        return localFromCivil(t + offset, t);
    }
    const LocalTimeAt kBerlin = berlin;

    // The epoch second at which Berlin's clock shows h:m:s on the day of `near`, by its offset
    // then.
    std::int64_t at(std::int64_t near, int h, int m, int s)
    {
        const LocalTime l = berlin(near);
        return near - (l.hour * 3600 + l.minute * 60 + l.second) + h * 3600 + m * 60 + s;
    }

    TimeSettings h24()
    {
        TimeSettings s;
        s.hour24 = true;
        return s;
    }

    // A day in June, far from any change of offset.
    constexpr std::int64_t kJune = 1'844'000'000;

    struct Case {
        const char* name;
        std::int64_t last; // seconds after 7:30:00 of the day
        std::int64_t now;
        std::optional<std::string> ring;
        std::vector<std::string> passedOver;
    };

    class MissedSecondsCase : public testing::TestWithParam<Case> { };

    TEST_P(MissedSecondsCase, RingsTheLatestOrNamesThem)
    {
        const Case& c = GetParam();
        // Two lines share a key: the later one rings, as on an on-time tick.
        const AlarmList list { "7:30:01=first", "7:30:03=tea", "7:30:03=coffee", "7:30:05=now",
            "7:40:00=later", "8:00:00=much later", "abc", "7:30:02 =never" };
        const std::int64_t base = at(kJune, 7, 30, 0);
        const MissedSeconds missed
            = missedSeconds(base + c.last, base + c.now, list, h24(), kBerlin);
        EXPECT_EQ(missed.ring, c.ring);
        std::vector<std::string> named;
        for (const PassedAlarm& p : missed.passedOver)
            named.push_back(composeLine(p.clockText, p.message));
        EXPECT_EQ(named, c.passedOver);
        EXPECT_EQ(missed.passedOverCount, c.passedOver.size());
    }

    INSTANTIATE_TEST_SUITE_P(Gaps, MissedSecondsCase,
        testing::Values(Case { "OnTime", 0, 1, std::nullopt, {} },
            Case { "SameSecondAgain", 3, 3, std::nullopt, {} },
            Case { "ClockSetBack", 9, 2, std::nullopt, {} },
            Case { "OneSecondMissed", 0, 2, "first", {} },
            // Neither the second rendered last nor the one rendered now is missed.
            Case { "EndsAreNotMissed", 1, 3, std::nullopt, {} },
            Case { "LatestWins", 0, 5, "coffee", {} },
            Case { "StallOfFiveMinutes", -290, 10, "now", {} },
            Case { "JustOverFiveMinutes", 3, 305, std::nullopt, { "7:30:05=now" } },
            Case { "AnHourAndMore", 0, 3700, std::nullopt,
                { "7:30:01=first", "7:30:03=coffee", "7:30:05=now", "7:40:00=later",
                    "8:00:00=much later" } },
            // Three days: each alarm once, though each second came three times.
            Case { "ThreeDays", 0, 3 * 86400 + 7, std::nullopt,
                { "7:30:01=first", "7:30:03=coffee", "7:30:05=now", "7:40:00=later",
                    "8:00:00=much later" } }),
        [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

    // Summer time is no gap: the seconds are those of the UTC clock, each shown by its own
    // offset. A stall across the spring change never rings the hour that does not come; one
    // across the autumn change rings the hour that comes twice, on its second showing too.
    TEST(MissedSeconds, FollowTheOffsetOfEachSecond)
    {
        const AlarmList list { "1:59:59=before", "2:30:00=skipped", "3:00:01=after" };
        // 1:59:55 to 3:00:05 by the clock on the wall: 10 seconds.
        MissedSeconds spring = missedSeconds(kSpring - 5, kSpring + 5, list, h24(), kBerlin);
        EXPECT_EQ(spring.gap, 10);
        EXPECT_EQ(spring.ring, "after");
        spring = missedSeconds(kSpring - 5, kSpring + 1, list, h24(), kBerlin);
        EXPECT_EQ(spring.ring, "before") << "3:00:00 is the second after 1:59:59";

        const AlarmList repeated { "2:00:02=again" };
        const std::int64_t second2 = kAutumn + 2; // 2:00:02 for the second time
        EXPECT_EQ(berlin(second2).hour, 2);
        EXPECT_EQ(missedSeconds(second2 - 4, second2 + 2, repeated, h24(), kBerlin).ring, "again");
        // An hour and four seconds of the UTC clock, over five minutes: named, not rung.
        const MissedSeconds hour
            = missedSeconds(second2 - 3604, second2 + 2, repeated, h24(), kBerlin);
        EXPECT_EQ(hour.ring, std::nullopt);
        ASSERT_EQ(hour.passedOver.size(), 1U);
        EXPECT_EQ(hour.passedOver[0].clockText, "2:00:02");
    }

    // A missed midnight moves the calendar as its tick would have: to the date of that midnight.
    TEST(MissedSeconds, FindTheLatestMidnight)
    {
        const std::int64_t midnight = at(kJune, 24, 0, 0);
        const MissedSeconds short_ = missedSeconds(midnight - 3, midnight + 3, {}, h24(), kBerlin);
        ASSERT_TRUE(short_.midnight);
        EXPECT_EQ(short_.midnight->day, berlin(midnight).day);
        const MissedSeconds days
            = missedSeconds(midnight - 10, midnight + 2 * 86400 + 60, {}, h24(), kBerlin);
        ASSERT_TRUE(days.midnight);
        EXPECT_EQ(days.midnight->day, berlin(midnight + 2 * 86400).day);
        TimeSettings twelve;
        EXPECT_FALSE(missedSeconds(midnight - 3, midnight + 3, {}, twelve, kBerlin).midnight)
            << "only the 24-hour text moves the calendar";
    }

    // A suspend over a long list keeps the first few it names, and counts the rest.
    TEST(MissedSeconds, NameAFewAndCountTheRest)
    {
        AlarmList list;
        for (int i = 0; i < 30; ++i)
            list.append(composeLine("9:00:" + std::to_string(10 + i), "m" + std::to_string(i)));
        const std::int64_t nine = at(kJune, 9, 0, 0);
        const MissedSeconds missed = missedSeconds(nine, nine + 3600, list, h24(), kBerlin);
        EXPECT_EQ(missed.passedOverCount, 30U);
        ASSERT_EQ(missed.passedOver.size(), kPassedNamed);
        EXPECT_EQ(missed.passedOver[0], (PassedAlarm { "9:00:10", "m0" }));
        EXPECT_TRUE(passedOverText(missed).ends_with("9:00:19=m9 and 20 more"));
    }

    TEST(PassedOverText, NamesTheGapAndAHandfulOfAlarms)
    {
        MissedSeconds missed;
        missed.gap = 2 * 3600 + 5 * 60 + 9;
        missed.passedOver = { { "7:30:00", "Wake up" }, { "8:00:00", "" } };
        missed.passedOverCount = 2;
        EXPECT_EQ(passedOverText(missed),
            "the clock went on 2 h 5 min without a tick (a suspend, a stall or the clock set "
            "forward); more than 5 min late, these alarms did not ring: 7:30:00=Wake up, "
            "8:00:00=");
        // A long message is cut at a character's start; past ten alarms, a count.
        missed.gap = 301;
        missed.passedOver.clear();
        std::string message(59, 'x');
        message += "\xC3\xA9 and more";
        for (int i = 0; i < 10; ++i)
            missed.passedOver.push_back({ "9:00:0" + std::to_string(i), message });
        missed.passedOverCount = 12;
        const std::string text = passedOverText(missed);
        EXPECT_NE(text.find("went on 5 min 1 s "), std::string::npos) << text;
        EXPECT_NE(text.find("9:00:00=" + std::string(59, 'x') + "..., "), std::string::npos)
            << text;
        EXPECT_TRUE(text.ends_with("..., 9:00:09=" + std::string(59, 'x') + "... and 2 more"))
            << text;
    }

} // namespace
} // namespace vexo
