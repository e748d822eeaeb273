// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/banner.h"
#include "engine/tick.h"
#include "engine/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace vexo {
namespace {

    // The two ends of the 32-bit range are used as starts, counts and positions, where adding 1, 6
    // or 20 in 32 bits could overflow.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

    // The start counts from 1, and both it and the count are in bytes.
    struct SubstringCase {
        const char* text;
        std::int32_t start;
        std::int32_t count;
        const char* want;
    };

    class SubstringRule : public testing::TestWithParam<SubstringCase> { };

    TEST_P(SubstringRule, Takes)
    {
        const SubstringCase& c = GetParam();
        EXPECT_EQ(substringRule(c.text, c.start, c.count), c.want);
    }

    // A start below 1 moves up to the first byte without shortening the count: start -5 with count
    // 2 gives "ab", not an empty string. A start or count that runs past the end is cut there, so
    // start 4 with count 100 gives the three bytes "def". With both at the maximum, start plus
    // count does not fit in 32 bits.
    INSTANTIATE_TEST_SUITE_P(Rule, SubstringRule,
        testing::Values(SubstringCase { "abcdef", 1, 3, "abc" },
            SubstringCase { "abcdef", 2, 3, "bcd" }, SubstringCase { "abcdef", 4, 100, "def" },
            SubstringCase { "abcdef", 6, 1, "f" },
            SubstringCase { "abcdef", 7, 1, "" }, // start beyond the end
            SubstringCase { "abcdef", kMax, kMax, "" },
            SubstringCase { "abcdef", 0, 3, "abc" }, // a start below 1 counts as 1
            SubstringCase { "abcdef", -5, 2, "ab" }, SubstringCase { "abcdef", kMin, 2, "ab" },
            SubstringCase { "abcdef", 1, 0, "" }, // a count below 1 gives nothing
            SubstringCase { "abcdef", 1, -1, "" }, SubstringCase { "abcdef", 0, kMin, "" },
            SubstringCase { "abcdef", 1, kMax, "abcdef" }, SubstringCase { "", 1, 5, "" },
            SubstringCase { "", 0, 5, "" },
            SubstringCase { "\xE4\xB8\xAD", 2, 1, "\xB8" })); // bytes, not characters

    // The tick number only names the test; the position alone picks the window, so ticks 1 and 46
    // share position 0 and one caption.
    struct TickCase {
        int tick;
        std::int32_t pos;
        const char* caption; // nullptr: the resting tick
    };

    // The positions count bytes; what is drawn leaves out a character that an edge cuts, so no
    // window shows a broken one. Bytes that are no UTF-8 are drawn as they are.
    TEST(BannerTick, DrawsOnlyWholeCharacters)
    {
        const std::string text
            = composeLastMessage("x\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 wake");
        // A position shows while the text is longer than the position plus 6. This text has 59
        // bytes, so the loop covers every showing position from 0 to 52 and the assertion on the
        // caption can hold throughout.
        for (std::int32_t pos = 0; pos < static_cast<std::int32_t>(text.size()) - 6; ++pos) {
            const BannerStep step = bannerTick(text, pos);
            ASSERT_TRUE(step.caption);
            const std::string window = substringRule(text, pos, pos + 20);
            // Each edge loses less than a character: one byte of an é at most.
            EXPECT_LE(window.size() - step.caption->size(), 2U) << pos;
            // Finding the caption inside the raw window proves that bytes went only from the
            // edges: a character dropped from the middle would break the match.
            EXPECT_NE(window.find(*step.caption), std::string::npos) << pos;
            EXPECT_TRUE(isValidUtf8(*step.caption)) << pos;
            EXPECT_EQ(step.nextPos, pos + 1);
        }
        // Window 46 starts inside the first é, window 13 ends inside it.
        EXPECT_EQ(bannerTick(text, 46).caption, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 wake");
        // The window takes 33 bytes from byte 13, so it ends at byte 45, the first half of the é
        // in bytes 45 and 46. That half is dropped, which leaves 32 bytes.
        EXPECT_EQ(bannerTick(text, 13).caption, text.substr(12, 32));
        // Both \xE9 bytes start a sequence that is never completed. They must survive, or text in
        // another encoding would lose letters.
        EXPECT_EQ(bannerTick("aaaaaaaaaa\xE9\xE9 x", 5).caption, "aaaaaa\xE9\xE9 x");
    }

    class WorkedExample : public testing::TestWithParam<TickCase> { };

    // "Meeting" fires: L = 50.
    TEST_P(WorkedExample, ShowsTheWindow)
    {
        const TickCase& c = GetParam();
        const BannerStep step = bannerTick(composeLastMessage("Meeting"), c.pos);
        if (c.caption) {
            // An empty optional never equals a string, so a tick that wrongly rests fails here as
            // well.
            EXPECT_EQ(step.caption, c.caption);
            EXPECT_EQ(step.nextPos, c.pos + 1);
        } else {
            EXPECT_EQ(step.caption, std::nullopt);
            EXPECT_EQ(step.nextPos, 0);
        }
    }

    // The fixed part is 43 bytes and "Meeting" adds 7. Position p starts at byte p, or byte 1 for
    // p = 0, and takes up to p + 20 bytes, so the window grows while its start moves right. From
    // position 16 on it reaches the end and only shrinks. Position 43 is the last to show, since
    // 50 > 49; at 44 the test 50 > 50 fails and the position returns to 0.
    INSTANTIATE_TEST_SUITE_P(Meeting, WorkedExample,
        testing::Values(TickCase { 1, 0, "Vexo alarm      Last" },
            TickCase { 2, 1, "Vexo alarm      Last " }, TickCase { 3, 2, "exo alarm      Last me" },
            TickCase { 4, 3, "xo alarm      Last mess" },
            TickCase { 16, 15, "  Last message of alarm was: Meetin" },
            TickCase { 17, 16, " Last message of alarm was: Meeting" },
            TickCase { 18, 17, "Last message of alarm was: Meeting" },
            TickCase { 44, 43, " Meeting" }, TickCase { 45, 44, nullptr },
            TickCase { 46, 0, "Vexo alarm      Last" }),
        [](const testing::TestParamInfo<TickCase>& row) {
            return "Tick" + std::to_string(row.param.tick);
        });

    // Ticks in sequence from BannerPos 0, as the timer drives them.
    struct BannerRun {
        std::int32_t pos = 0;
        std::string caption;
        int shown = 0;
        // A resting tick leaves the caption and the count alone but still takes the new position,
        // so the old caption stays visible while the cycle restarts.
        void tick(std::string_view text)
        {
            const BannerStep step = bannerTick(text, pos);
            if (step.caption) {
                caption = *step.caption;
                ++shown;
            }
            pos = step.nextPos;
        }
    };

    // Positions 0 to L - 7 show and L - 6 rests, which makes L - 5 ticks in a cycle: 45 for L =
    // 50.
    TEST(BannerCycle, TakesLMinusFiveTicks)
    {
        const std::string text = composeLastMessage("Meeting");
        BannerRun run;
        for (int tick = 1; tick <= 45; ++tick)
            run.tick(text);
        EXPECT_EQ(run.shown, 44); // L - 6 shown windows and one resting tick
        EXPECT_EQ(run.pos, 0);
        EXPECT_EQ(run.caption, " Meeting"); // the last window stays over the resting tick
        run.tick(text);
        EXPECT_EQ(run.caption, "Vexo alarm      Last");
    }

    TEST(BannerCycle, WidestWindow)
    {
        for (int length : { 7, 8, 20, 21, 22, 50, 51, 200 }) {
            const std::string text(static_cast<std::size_t>(length), 'x');
            std::size_t widest = 0;
            // The loop runs past the last showing position on purpose; resting positions give no
            // caption and cannot affect the maximum.
            for (std::int32_t pos = 0; pos <= length; ++pos)
                if (auto caption = bannerTick(text, pos).caption)
                    widest = std::max(widest, caption->size());
            // From position 1 on, a window holds the smaller of p + 20 and L - p + 1 bytes. These
            // add up to L + 21, so the widest window is half of that, rounded down: for L = 50,
            // position 15 gives min(35, 36) = 35. Up to 20 bytes, the first window already holds
            // the whole text.
            const std::size_t want = length <= 20 ? length : (length + 21) / 2;
            EXPECT_EQ(widest, want) << "L = " << length;
        }
    }

    TEST(BannerShortTexts, EmptyTextNeverShows)
    {
        for (std::int32_t pos : { 0, 1, 5 }) {
            const BannerStep step = bannerTick("", pos);
            EXPECT_EQ(step.caption, std::nullopt);
            EXPECT_EQ(step.nextPos, 0);
        }
    }

    // Six bytes are not more than 0 + 6, so even the first position rests and the position never
    // leaves 0.
    TEST(BannerShortTexts, SixBytesNeverShow)
    {
        for (std::int32_t pos : { 0, 1, 2 }) {
            EXPECT_EQ(bannerTick("abcdef", pos).caption, std::nullopt);
            EXPECT_EQ(bannerTick("abcdef", pos).nextPos, 0);
        }
        EXPECT_EQ(bannerTick("a", 0).caption, std::nullopt);
    }

    // With L = 7 the cycle is two ticks long: 7 > 6 shows at position 0, and 7 > 7 fails at
    // position 1.
    TEST(BannerShortTexts, SevenBytesShowEveryOtherTick)
    {
        BannerRun run;
        run.tick("Meeting");
        EXPECT_EQ(run.caption, "Meeting");
        EXPECT_EQ(run.pos, 1);
        run.tick("Meeting");
        EXPECT_EQ(run.shown, 1);
        EXPECT_EQ(run.caption, "Meeting"); // resting, still visible
        EXPECT_EQ(run.pos, 0);
        run.tick("Meeting");
        EXPECT_EQ(run.shown, 2);
    }

    // Positions 0 and 1 both start at the first byte, so the two showing ticks give the same
    // caption.
    TEST(BannerShortTexts, EightBytesShowTwoTicksOutOfThree)
    {
        const BannerStep first = bannerTick("Meetings", 0);
        const BannerStep second = bannerTick("Meetings", 1);
        const BannerStep third = bannerTick("Meetings", 2);
        EXPECT_EQ(first.caption, "Meetings");
        EXPECT_EQ(first.nextPos, 1);
        EXPECT_EQ(second.caption, "Meetings");
        EXPECT_EQ(second.nextPos, 2);
        EXPECT_EQ(third.caption, std::nullopt);
        EXPECT_EQ(third.nextPos, 0);
    }

    TEST(BannerMessageChange, NewTextIsTakenAtTheCurrentPosition)
    {
        const std::string before = composeLastMessage("Meeting");
        const std::string after = composeLastMessage("Lunch with the whole team");
        BannerRun run;
        for (int tick = 0; tick < 10; ++tick)
            run.tick(before);
        ASSERT_EQ(run.pos, 10);
        run.tick(after);
        // A new text does not restart the cycle. Position 10 starts at byte 10, which is index 9,
        // and takes 30 bytes of the 68.
        EXPECT_EQ(run.caption, after.substr(9, 30));
        EXPECT_EQ(run.pos, 11);
    }

    TEST(BannerMessageChange, ShorterTextRestsThenStartsAgain)
    {
        const std::string before = composeLastMessage("Meeting");
        BannerRun run;
        for (int tick = 0; tick < 30; ++tick)
            run.tick(before);
        ASSERT_EQ(run.pos, 30);
        const std::string shown = run.caption;
        // The new text has 23 bytes, not more than 30 + 6, so this tick rests and the new text
        // first appears one tick later, from position 0.
        run.tick("Short text 23 bytes....");
        EXPECT_EQ(run.caption, shown); // unchanged on the resting tick
        EXPECT_EQ(run.pos, 0);
        run.tick("Short text 23 bytes....");
        EXPECT_EQ(run.caption, "Short text 23 bytes.");
    }

    TEST(BannerLimits, NoOverflowAtTheEndsOfTheRange)
    {
        const std::string text = composeLastMessage("Meeting");
        // p + 6 would overflow 32 bits: the text is not longer, so the tick rests.
        EXPECT_EQ(bannerTick(text, kMax).caption, std::nullopt);
        EXPECT_EQ(bannerTick(text, kMax).nextPos, 0);
        // This is the largest position for which p + 6 still fits in 32 bits.
        EXPECT_EQ(bannerTick(text, kMax - 6).caption, std::nullopt);
        // A negative position shows from the first byte, for at most p + 20 bytes.
        EXPECT_EQ(bannerTick(text, -5).caption, text.substr(0, 15));
        EXPECT_EQ(bannerTick(text, -5).nextPos, -4);
        // At -20 the count is 0, so the tick shows an empty caption. That differs from resting:
        // the caption has a value and the position moves up by one instead of returning to 0.
        EXPECT_EQ(bannerTick(text, -20).caption, "");
        EXPECT_EQ(bannerTick(text, kMin).caption, "");
        EXPECT_EQ(bannerTick(text, kMin).nextPos, kMin + 1);
    }

    // Catching the banner up after a sleep gives what stepping every tick gives: the position and
    // the caption of the last tick that showed one, for texts short and long, from positions in
    // the cycle, at its end and beyond it, over any number of ticks.
    TEST(BannerAfter, IsEveryTickAtOnce)
    {
        // The fixed seed repeats the same rounds on every run, so a failure can be reproduced from
        // its printed length, position and ticks.
        std::mt19937 random(24);
        for (int round = 0; round < 4000; ++round) {
            const auto length = static_cast<std::size_t>(random() % 60);
            // Up to 43 bytes come from the fixed message and the rest is filled with x: length 50
            // gives 43 bytes and seven x. Lengths run from 0 to 59, so texts too short to show are
            // included.
            const std::string text
                = composeLastMessage("").substr(0, std::min<std::size_t>(length, 43))
                + std::string(length > 43 ? length - 43 : 0, 'x');
            // The cast comes before the subtraction because the generator's values are unsigned.
            // Every fiftieth round shifts the range to -30 to 39 and so covers negative positions.
            const auto pos = static_cast<std::int32_t>(random() % 70) - (round % 50 == 0 ? 30 : 0);
            // Zero ticks can occur and must leave the position unchanged and the caption empty.
            // Every seventh round draws from up to 399 ticks, enough for several full cycles.
            const std::int64_t ticks = random() % (round % 7 == 0 ? 400 : 12);
            std::optional<std::string> caption;
            std::int32_t p = pos;
            for (std::int64_t i = 0; i < ticks; ++i) {
                BannerStep step = bannerTick(text, p);
                if (step.caption)
                    caption = step.caption;
                p = step.nextPos;
            }
            const BannerStep after = bannerAfter(text, pos, ticks);
            ASSERT_EQ(after.nextPos, p)
                << "length " << length << " pos " << pos << " ticks " << ticks;
            ASSERT_EQ(after.caption, caption)
                << "length " << length << " pos " << pos << " ticks " << ticks;
        }
        const std::string text = composeLastMessage("Meeting");
        // This many ticks can't be stepped one by one, so the result has to come from the 45-tick
        // cycle; the remainder is 10.
        EXPECT_EQ(bannerAfter(text, 0, 1'000'000'000'000).nextPos, 1'000'000'000'000 % 45);
    }

    // The first two times are wall-clock readings and the third is the time elapsed on the steady
    // clock, which setting the wall clock does not move.
    struct MissedCase {
        const char* name;
        std::int64_t sinceMs;
        std::int64_t nowMs;
        std::int64_t steadyMs;
        std::int64_t want;
    };

    class BannerTicksMissed : public testing::TestWithParam<MissedCase> { };

    // The timer fires 2 ms after each half-second: a firing at the moment of the sleep had run.
    TEST_P(BannerTicksMissed, CountsTheFiringsTheTimerWouldHaveMade)
    {
        const MissedCase& c = GetParam();
        EXPECT_EQ(bannerTicksBetween(c.sinceMs, c.nowMs, c.steadyMs, 500), c.want);
    }

    // A multiple of 500, so the offsets added to it read directly as milliseconds from a
    // half-second, and the first firing after it is at +2.
    constexpr std::int64_t kT = 1'797'000'000'000;

    // Firings count after the start and up to and including the end: from +300 to +12,800 they run
    // from +502 to +12,502, which is 25. Before 1970 the division must round down: -700 to 300
    // holds the firings at -498 and 2. When the clocks differ by 999 ms the wall clock still
    // decides. When they differ by about an hour the steady time does, so 1,200 ms gives 2 and
    // 2,600 ms gives 5.
    INSTANTIATE_TEST_SUITE_P(Sleeps, BannerTicksMissed,
        testing::Values(MissedCase { "TwelveSeconds", kT + 300, kT + 12'800, 12'500, 25 },
            MissedCase { "NoneYet", kT + 300, kT + 501, 201, 0 },
            MissedCase { "OnItsMoment", kT + 300, kT + 502, 202, 1 },
            MissedCase { "FromAFiring", kT + 502, kT + 1'002, 500, 1 },
            MissedCase { "Before1970", -700, 300, 1'000, 2 },
            MissedCase { "ClocksAlmostAgree", kT + 300, kT + 12'800, 11'501, 25 },
            MissedCase { "SetForward", kT + 300, kT + 3'600'300, 1'200, 2 },
            MissedCase { "SetBack", kT + 300, kT - 3'600'000, 2'600, 5 }),
        [](const testing::TestParamInfo<MissedCase>& row) { return row.param.name; });

} // namespace
} // namespace vexo
