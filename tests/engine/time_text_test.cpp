// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tick.h"
#include "engine/time_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vexo {
namespace {

    // Builds the settings from the three switches, with defaults for the texts. These defaults are
    // upper case, unlike the "am" and "pm" that a default-made TimeSettings holds, so a row's
    // expected text shows which of the two it used.
    TimeSettings settings(bool hour24, bool leadingZero, bool designatorBefore,
        std::string separator = ":", std::string am = "AM", std::string pm = "PM")
    {
        // The values are matched to the members by position. The three switches share one type, so
        // swapping two of them would still compile and only change the meaning of the rows.
        return TimeSettings { hour24, leadingZero, designatorBefore, std::move(separator),
            std::move(am), std::move(pm) };
    }

    // One time, the settings to render it with and the exact text expected. The hour is always
    // given on the 24-hour clock, 0 to 23, even where the settings ask for a 12-hour text.
    struct Case {
        const char* name;
        TimeSettings settings;
        int hour, minute, second;
        const char* want;
    };

    class TimeText : public testing::TestWithParam<Case> { };

    TEST_P(TimeText, Renders)
    {
        const Case& c = GetParam();
        EXPECT_EQ(timeText(c.hour, c.minute, c.second, c.settings), c.want);
    }

    // These constants are built at run time, in the order written here, before main starts. They
    // stand above the suites that copy them into their rows. Without a leading zero only the hour
    // is left unpadded: 7, 5, 9 gives "7:05:09".
    const TimeSettings k24 = settings(true, false, false);
    // The leading zero concerns the hour alone, as minutes and seconds have two digits either way.
    const TimeSettings k24Zero = settings(true, true, false);
    const TimeSettings k24Dot = settings(true, false, false, ".");
    // On the 12-hour clock hour 0 is written as 12 with AM, 12 stays 12 with PM, and from 13 on 12
    // is taken off: 23 gives "11:59:59 PM".
    const TimeSettings k12After = settings(false, false, false);
    // Padding applies to the hour after its conversion, so 13 becomes 1 and then "01", giving "PM
    // 01:00:00".
    const TimeSettings k12ZeroBefore = settings(false, true, true);
    // What the members hold when nothing is set: the rows below expect a 12-hour text without a
    // leading zero, ":" between the parts and a lower-case designator at the end.
    const TimeSettings kFallbacks = TimeSettings {};

    // The examples of the time text rule, one row per cell of its table.
    INSTANTIATE_TEST_SUITE_P(Examples, TimeText,
        testing::Values(Case { "H24_Morning", k24, 7, 5, 9, "7:05:09" },
            Case { "H24_Midnight", k24, 0, 0, 0, "0:00:00" },
            Case { "H24_Noon", k24, 12, 30, 0, "12:30:00" },
            Case { "H24_Last", k24, 23, 59, 59, "23:59:59" },
            Case { "H24_Tens", k24, 7, 10, 10, "7:10:10" },
            Case { "H24Zero_Morning", k24Zero, 7, 5, 9, "07:05:09" },
            Case { "H24Zero_Midnight", k24Zero, 0, 0, 0, "00:00:00" },
            Case { "H24Zero_Noon", k24Zero, 12, 30, 0, "12:30:00" },
            Case { "H24Zero_Last", k24Zero, 23, 59, 59, "23:59:59" },
            Case { "H24Zero_Tens", k24Zero, 10, 10, 10, "10:10:10" },
            Case { "H24Dot_Morning", k24Dot, 7, 5, 9, "7.05.09" },
            Case { "H24Dot_Midnight", k24Dot, 0, 0, 0, "0.00.00" },
            Case { "H24Dot_Noon", k24Dot, 12, 30, 0, "12.30.00" },
            Case { "H24Dot_Last", k24Dot, 23, 59, 59, "23.59.59" },
            Case { "H12After_Morning", k12After, 7, 5, 9, "7:05:09 AM" },
            Case { "H12After_Midnight", k12After, 0, 0, 0, "12:00:00 AM" },
            Case { "H12After_Noon", k12After, 12, 30, 0, "12:30:00 PM" },
            Case { "H12After_Last", k12After, 23, 59, 59, "11:59:59 PM" },
            Case { "H12ZeroBefore_Morning", k12ZeroBefore, 7, 5, 9, "AM 07:05:09" },
            Case { "H12ZeroBefore_Midnight", k12ZeroBefore, 0, 0, 0, "AM 12:00:00" },
            Case { "H12ZeroBefore_Noon", k12ZeroBefore, 12, 30, 0, "PM 12:30:00" },
            Case { "H12ZeroBefore_Last", k12ZeroBefore, 23, 59, 59, "PM 11:59:59" },
            Case { "Fallbacks_Morning", kFallbacks, 7, 5, 9, "7:05:09 am" },
            Case { "Fallbacks_Midnight", kFallbacks, 0, 0, 0, "12:00:00 am" },
            Case { "Fallbacks_Noon", kFallbacks, 12, 30, 0, "12:30:00 pm" },
            Case { "Fallbacks_Last", kFallbacks, 23, 59, 59, "11:59:59 pm" }),
        [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

    // The 12-hour clock around midnight and noon, and the AM/PM boundary.
    INSTANTIATE_TEST_SUITE_P(TwelveHour, TimeText,
        testing::Values(Case { "Hour0", k12After, 0, 15, 0, "12:15:00 AM" },
            Case { "Hour1", k12After, 1, 0, 0, "1:00:00 AM" },
            Case { "Hour11", k12After, 11, 59, 59, "11:59:59 AM" },
            Case { "Hour12", k12After, 12, 0, 0, "12:00:00 PM" },
            Case { "Hour13", k12After, 13, 0, 0, "1:00:00 PM" },
            Case { "Hour13Zero", k12ZeroBefore, 13, 0, 0, "PM 01:00:00" },
            Case { "Hour22", k12After, 22, 1, 2, "10:01:02 PM" },
            Case { "Hour22Zero", k12ZeroBefore, 22, 10, 10, "PM 10:10:10" },
            Case { "Hour0Zero", settings(false, true, false), 0, 0, 1, "12:00:01 AM" }),
        [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

    // The separator goes in twice, between hour and minute and between minute and second, and may
    // be empty: 7, 5, 9 then gives "70509". The high-byte text is split into several literals
    // because a hex escape takes in every hex digit that follows, so "\xB7" directly before "08"
    // would be read as one longer escape.
    INSTANTIATE_TEST_SUITE_P(Separators, TimeText,
        testing::Values(Case { "Empty24", settings(true, false, false, ""), 7, 5, 9, "70509" },
            Case { "Empty24Zero", settings(true, true, false, ""), 7, 5, 9, "070509" },
            Case { "Empty12", settings(false, false, false, ""), 13, 5, 9, "10509 PM" },
            Case { "Hyphen", settings(true, true, false, "-"), 23, 0, 0, "23-00-00" },
            Case { "HighByte", settings(true, false, false, "\xB7"), 9, 8, 7,
                "9\xB7"
                "08\xB7"
                "07" }),
        [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

    // The designator is used as it is: an empty one still leaves its space.
    INSTANTIATE_TEST_SUITE_P(Designators, TimeText,
        testing::Values(
            Case { "EmptyAfter", settings(false, false, false, ":", "", ""), 7, 5, 9, "7:05:09 " },
            Case { "EmptyBefore", settings(false, false, true, ":", "", ""), 19, 5, 9, " 7:05:09" },
            Case { "EmptyIgnoredOn24", settings(true, false, false, ":", "", ""), 19, 5, 9,
                "19:05:09" },
            Case { "Long", settings(false, false, false, ":", "vorm.", "nachm."), 19, 5, 9,
                "7:05:09 nachm." },
            Case { "LongBefore", settings(false, false, true, ":", "\xE5\x8D\x88\xE5\x89\x8D", "x"),
                1, 2, 3, "\xE5\x8D\x88\xE5\x89\x8D 1:02:03" },
            Case { "DesignatorsOn24", settings(true, false, true), 19, 5, 9, "19:05:09" }),
        [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

    TEST(TimeTextMidnight, OnlyOneSettingGivesTheMidnightText)
    {
        // The loops try 2 x 2 x 2 x 3 = 24 settings, and each comparison adds 1 when it holds. The
        // 12-hour settings start with 12 or a designator, the leading zero gives "00:00:00", and
        // the other separators give "0.00.00" and "00000", so none of those counts.
        int midnights = 0;
        for (bool hour24 : { false, true })
            for (bool zero : { false, true })
                for (bool before : { false, true })
                    for (const char* sep : { ":", ".", "" })
                        midnights += timeText(0, 0, 0, settings(hour24, zero, before, sep))
                            == kMidnightText;
        // The designator's position has no effect on a 24-hour text, which is why one rendering is
        // counted twice.
        EXPECT_EQ(midnights, 2); // 24-hour, no leading zero, ":", with either designator position
    }

} // namespace
} // namespace vexo
