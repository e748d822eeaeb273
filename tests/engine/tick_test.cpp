// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tick.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vexo {
namespace {

    using Lines = std::vector<std::string>;
    using namespace std::string_literals;

    // The lines are taken by value, so a caller that has finished with a large vector can move it
    // in, as the hundred-thousand-row test does. An empty vector still yields a list with rows to
    // scan: the title row, and a blank row that is there only while no entry exists.
    AlarmList listOf(Lines lines)
    {
        AlarmList list;
        list.setLines(std::move(lines));
        return list;
    }

    TEST(ComposeLastMessage, PutsThePrefixBeforeTheMessage)
    {
        EXPECT_EQ(
            composeLastMessage("Meeting"), "Vexo alarm      Last message of alarm was: Meeting");
        EXPECT_EQ(composeLastMessage(""), "Vexo alarm      Last message of alarm was: ");
        // Neither an "=" nor a byte that is not valid UTF-8 changes the message on its way into
        // the banner.
        EXPECT_EQ(composeLastMessage("a=b\xFF"), std::string(kBannerPrefix) + "a=b\xFF");
    }

    // One scan with its expected result. In want, std::nullopt means that no row matched, while an
    // empty string means that a row matched and its message is empty. The name becomes part of the
    // test's name, so it must be unique within the suite and hold only letters, digits and
    // underscores.
    struct ScanCase {
        const char* name;
        Lines lines;
        const char* clock;
        std::optional<std::string> want;
    };

    class ScanAlarms : public testing::TestWithParam<ScanCase> { };

    TEST_P(ScanAlarms, FindsTheLastMatch)
    {
        const ScanCase& c = GetParam();
        EXPECT_EQ(scanAlarms(listOf(c.lines), c.clock), c.want);
    }

    // A key is the text before the first "=", compared byte for byte with the clock text:
    // "7:30:00=a=b" has the key "7:30:00" and the message "a=b". A line without "=" has the empty
    // key, so "7:30:00" alone does not fire at that time.
    INSTANTIATE_TEST_SUITE_P(Rules, ScanAlarms,
        testing::Values(ScanCase { "EmptyListNeverMatches", {}, "7:30:00", std::nullopt },
            ScanCase { "OneMatch", { "7:30:00=Meeting" }, "7:30:00", "Meeting" },
            ScanCase { "NoMatch", { "7:30:00=Meeting" }, "7:30:01", std::nullopt },
            ScanCase { "LastMatchWins",
                { "7:30:00=first", "8:00:00=other", "7:30:00=second", "9:00:00=x" }, "7:30:00",
                "second" },
            ScanCase { "EmptyMessageStillFires", { "7:30:00=Meeting", "7:30:00=" }, "7:30:00", "" },
            ScanCase { "MessageWithEquals", { "7:30:00=a=b" }, "7:30:00", "a=b" },
            ScanCase { "LeadingZeroDiffers", { "07:30:00=x" }, "7:30:00", std::nullopt },
            ScanCase { "SpaceDiffers", { "7:30:00 =x", " 7:30:00=x" }, "7:30:00", std::nullopt },
            ScanCase { "CaseDiffers", { "7:30:00 am=x" }, "7:30:00 AM", std::nullopt },
            ScanCase { "DesignatorMatches", { "7:30:00 AM=x" }, "7:30:00 AM", "x" },
            ScanCase { "ByteOrderMarkNeverFires",
                { "\xEF\xBB\xBF"
                  "7:30:00=x" },
                "7:30:00", std::nullopt },
            ScanCase { "LineWithoutEqualsNeverFires", { "7:30:00" }, "7:30:00", std::nullopt },
            ScanCase { "EmptyKeyNeverFires", { "=7:30:00", "", "=" }, "7:30:00", std::nullopt },
            ScanCase { "TitleRowNeverMatchesATime", { "Time=x" }, "7:30:00", std::nullopt },
            // The title row is compared too: a clock text that read "Time" would match it.
            ScanCase { "TitleRowIsScanned", {}, "Time", "Message" },
            ScanCase { "EntryAfterTitleWins", { "Time=entry" }, "Time", "entry" },
            // No time text is empty; a caller that passed one would meet the rows' own rule: an
            // entry with the empty key, else the blank row of an empty list.
            ScanCase {
                "EmptyClockTextMeetsTheEmptyKey", { "=first", "7:30:00=x", "=last" }, "", "last" },
            ScanCase { "EmptyClockTextMeetsTheBlankRow", {}, "", "" },
            ScanCase { "EmptyClockTextMatchesNoTime", { "7:30:00=x" }, "", std::nullopt }),
        [](const testing::TestParamInfo<ScanCase>& row) { return std::string(row.param.name); });

    TEST(ScanAlarmsLarge, ScansAHundredThousandAlarms)
    {
        Lines lines;
        lines.reserve(100'000);
        // The minute runs from 10 to 59, so it needs no padding. No generated row reads 7:30:00:
        // hour 7 needs an odd i and minute 30 an even one. The two rows planted below are
        // therefore the only matches.
        for (int i = 0; i < 100'000; ++i)
            lines.push_back(std::to_string(i % 24) + ":" + std::to_string(10 + i % 50)
                + ":00=alarm " + std::to_string(i));
        lines.back() = "7:30:00=the last one";
        lines[500] = "7:30:00=an early one";
        const AlarmList list = listOf(std::move(lines));
        EXPECT_EQ(scanAlarms(list, "7:30:00"), "the last one");
        // Every row ends its time in ":00", so this search finds nothing after the whole list.
        EXPECT_EQ(scanAlarms(list, "7:30:01"), std::nullopt);
    }

    // The next second's alarm is known without reading the lines, so that the sound output can be
    // readied a second ahead; the title row and the blank row count as rows.
    TEST(AlarmMayBeDue, AsksTheKeysOfEveryRow)
    {
        AlarmList list = listOf({ "7:30:00=now", "7:30:01=next", "abc", "7:30:00=now too" });
        EXPECT_TRUE(alarmMayBeDue(list, "7:30:00"));
        EXPECT_TRUE(alarmMayBeDue(list, "7:30:01"));
        EXPECT_FALSE(alarmMayBeDue(list, "7:30:02"));
        EXPECT_TRUE(alarmMayBeDue(list, "")) << "abc has the empty key";
        EXPECT_TRUE(alarmMayBeDue(list, "Time")) << "the title row";
        // The index counts entries from 0 and leaves out the title row, so this removes
        // "7:30:01=next". Its key must go with it, or the next check would still report an alarm.
        list.remove(1);
        EXPECT_FALSE(alarmMayBeDue(list, "7:30:01"));
        EXPECT_TRUE(alarmMayBeDue(listOf({}), "")) << "the blank row";
        // With one entry there is no blank row, and the key "a" is not empty, so nothing answers
        // to the empty text.
        EXPECT_FALSE(alarmMayBeDue(listOf({ "a=1" }), ""));
    }

} // namespace
} // namespace vexo
