#include "engine/alarm_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexo {
namespace {

    using Lines = std::vector<std::string>;

    AlarmList listOf(Lines lines)
    {
        AlarmList list;
        list.setLines(std::move(lines));
        return list;
    }

    struct LineCase {
        const char* line;
        const char* key;
        const char* message;
        bool empty;
    };

    class LineParts : public testing::TestWithParam<LineCase> { };

    TEST_P(LineParts, SplitAtTheFirstEquals)
    {
        const LineCase& c = GetParam();
        EXPECT_EQ(lineKey(c.line), c.key);
        EXPECT_EQ(lineMessage(c.line), c.message);
        EXPECT_EQ(isEmptyEntry(c.line), c.empty);
    }

    INSTANTIATE_TEST_SUITE_P(Lines, LineParts,
        testing::Values(LineCase { "7:30:00=Meeting", "7:30:00", "Meeting", false },
            LineCase { "7:30:00=a=b", "7:30:00", "a=b", false },
            LineCase { "7:30:00=", "7:30:00", "", false }, LineCase { "abc", "", "abc", false },
            LineCase { "=abc", "", "abc", false }, LineCase { "=", "", "", true },
            LineCase { "", "", "", true }, LineCase { "==", "", "=", false },
            LineCase { " = ", " ", " ", false }));

    TEST(ComposeLine, AddsNothingButTheEquals)
    {
        EXPECT_EQ(composeLine("7:30:00", "Meeting"), "7:30:00=Meeting");
        EXPECT_EQ(composeLine("7:30:00", "a=b"), "7:30:00=a=b");
        EXPECT_EQ(composeLine("", ""), "=");
        EXPECT_EQ(lineMessage(composeLine("k", "a=b")), "a=b");
    }

    struct TypedCase {
        std::string typed;
        std::string kept;
    };

    class SingleLineText : public testing::TestWithParam<TypedCase> { };

    TEST_P(SingleLineText, KeepsOneLineWithoutControls)
    {
        EXPECT_EQ(singleLineText(GetParam().typed), GetParam().kept);
    }

    using namespace std::string_literals;
    INSTANTIATE_TEST_SUITE_P(Texts, SingleLineText,
        testing::Values(TypedCase { "Meeting", "Meeting" }, TypedCase { "", "" },
            TypedCase { "a\nb", "a" }, TypedCase { "a\r\nb", "a" }, TypedCase { "\rab", "" },
            TypedCase { "a\0b\0"s, "ab" }, TypedCase { "a\0\nb"s, "a" },
            TypedCase { "a\tb\t", "a b " }, TypedCase { "\x01\x1b[1m\x1f\x7fx", "[1mx" },
            // C1 controls in UTF-8; other two-byte characters and stray bytes stay.
            TypedCase { "a\xC2\x85"
                        "b\xC2\x9F",
                "ab" },
            TypedCase { "\xC2\xA0\xC3\xA9\xE2\x80\xA8", "\xC2\xA0\xC3\xA9\xE2\x80\xA8" },
            TypedCase { "\x85\xC2", "\x85\xC2" }, TypedCase { "\xC2\x0A", "\xC2" }));

    TEST(ListIndexError, NamesTheIndexAsTheVclDoes)
    {
        EXPECT_STREQ(ListIndexError(0).what(), "List index out of bounds (0)");
        EXPECT_STREQ(ListIndexError(-2).what(), "List index out of bounds (-2)");
        EXPECT_STREQ(ListIndexError(123456).what(), "List index out of bounds (123456)");
        // It is an out-of-range error for callers that catch the standard ones.
        EXPECT_THROW(throw ListIndexError(1), std::out_of_range);
    }

    TEST(AlarmList, RowCountCountsTheTitleRowAndTheBlankRow)
    {
        EXPECT_EQ(AlarmList().rowCount(), 2);
        EXPECT_EQ(listOf({ "a" }).rowCount(), 2);
        EXPECT_EQ(listOf({ "a", "b" }).rowCount(), 3);
        EXPECT_EQ(listOf(Lines(10, "x")).rowCount(), 11);
    }

    TEST(AlarmList, TitleRowShowsTheCaptions)
    {
        for (const AlarmList& list : { AlarmList(), listOf({ "7:30:00=Meeting" }) }) {
            EXPECT_EQ(list.cell(0, 0), "Time");
            EXPECT_EQ(list.cell(1, 0), "Message");
            EXPECT_EQ(list.cell(2, 0), "Settings");
            EXPECT_EQ(list.cell(3, 0), "");
            EXPECT_EQ(list.cell(7, 0), "");
        }
        EXPECT_EQ(columnTitle(0), "Time");
        EXPECT_EQ(columnTitle(1), "Message");
        EXPECT_EQ(columnTitle(2), "Settings");
        EXPECT_EQ(columnTitle(3), "");
        EXPECT_EQ(columnTitle(-1), "");
    }

    TEST(AlarmList, BlankRowIsEmptyAndNoEntry)
    {
        AlarmList list;
        EXPECT_EQ(list.cell(0, 1), "");
        EXPECT_EQ(list.cell(1, 1), "");
        EXPECT_EQ(list.cell(2, 1), "");
        EXPECT_FALSE(list.isEntryRow(0));
        EXPECT_FALSE(list.isEntryRow(1));
    }

    TEST(AlarmList, EntryRowsShowKeyThenMessageInEveryOtherColumn)
    {
        const AlarmList list = listOf({ "7:30:00=Meeting", "abc", "8:00:00=a=b", "" });
        EXPECT_EQ(list.cell(0, 1), "7:30:00");
        EXPECT_EQ(list.cell(1, 1), "Meeting");
        EXPECT_EQ(list.cell(2, 1), "Meeting");
        EXPECT_EQ(list.cell(5, 1), "Meeting");
        EXPECT_EQ(list.cell(0, 2), "");
        EXPECT_EQ(list.cell(1, 2), "abc");
        EXPECT_EQ(list.cell(1, 3), "a=b");
        EXPECT_EQ(list.cell(0, 4), "");
        EXPECT_EQ(list.cell(1, 4), "");
        EXPECT_FALSE(list.isEntryRow(0));
        EXPECT_TRUE(list.isEntryRow(1));
        EXPECT_TRUE(list.isEntryRow(4));
        EXPECT_FALSE(list.isEntryRow(5));
        EXPECT_FALSE(list.isEntryRow(-1));
    }

    TEST(AlarmList, CellsAreViewsIntoTheList)
    {
        const AlarmList list = listOf({ "7:30:00=Meeting" });
        const std::string_view message = list.cell(1, 1);
        EXPECT_EQ(message.data(), list.line(0).data() + 8);
    }

    // The message names the list index behind the row, row - 1.
    TEST(AlarmList, RowsOutsideTheGridAreOutOfBounds)
    {
        const AlarmList list = listOf({ "a=1", "b=2" });
        try {
            (void)list.cell(0, 3);
            FAIL() << "no error";
        } catch (const ListIndexError& e) {
            EXPECT_STREQ(e.what(), "List index out of bounds (2)");
        }
        EXPECT_THROW((void)list.cell(1, 4), ListIndexError);
        try {
            (void)list.cell(1, -1);
            FAIL() << "no error";
        } catch (const ListIndexError& e) {
            EXPECT_STREQ(e.what(), "List index out of bounds (-2)");
        }
        try {
            (void)AlarmList().cell(0, 2);
            FAIL() << "no error";
        } catch (const ListIndexError& e) {
            EXPECT_STREQ(e.what(), "List index out of bounds (1)");
        }
    }

    TEST(AlarmList, LineAccessChecksTheIndex)
    {
        AlarmList list = listOf({ "a=1" });
        EXPECT_EQ(list.line(0), "a=1");
        EXPECT_THROW((void)list.line(1), ListIndexError);
        EXPECT_THROW(list.setLine(1, "x"), ListIndexError);
        EXPECT_THROW(list.remove(1), ListIndexError);
        try {
            AlarmList().remove(0);
            FAIL() << "no error";
        } catch (const ListIndexError& e) {
            EXPECT_STREQ(e.what(), "List index out of bounds (0)");
        }
        list.setLine(0, "b=2");
        EXPECT_EQ(list.lines(), Lines { "b=2" });
    }

    TEST(AlarmList, AppendAndRemoveKeepTheOrder)
    {
        AlarmList list;
        list.append("b=2");
        list.append("a=1");
        list.append("b=2");
        EXPECT_EQ(list.lines(), (Lines { "b=2", "a=1", "b=2" }));
        list.remove(1);
        EXPECT_EQ(list.lines(), (Lines { "b=2", "b=2" }));
        list.remove(1);
        list.remove(0);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.rowCount(), 2);
    }

    // The lines share one buffer: a change to one line moves every line after it.
    TEST(AlarmList, ChangesInTheMiddleKeepTheOtherLines)
    {
        AlarmList list = listOf({ "a=1", "b=22", "c=333", "" });
        list.setLine(1, "b=");
        EXPECT_EQ(list.lines(), (Lines { "a=1", "b=", "c=333", "" }));
        list.setLine(1, "b=a much longer message");
        EXPECT_EQ(list.lines(), (Lines { "a=1", "b=a much longer message", "c=333", "" }));
        list.setLine(3, "d=4");
        list.remove(0);
        EXPECT_EQ(list.lines(), (Lines { "b=a much longer message", "c=333", "d=4" }));
        EXPECT_EQ(list.cell(1, 2), "333");
        list.remove(1);
        list.append("e=5");
        EXPECT_EQ(list.lines(), (Lines { "b=a much longer message", "d=4", "e=5" }));
        EXPECT_EQ(list, listOf({ "b=a much longer message", "d=4", "e=5" }));
    }

    // A line's view points into the buffer that setLine rewrites.
    TEST(AlarmList, SetLineFromAViewOfTheListItself)
    {
        AlarmList list = listOf({ "7:30:00=Meeting", "x" });
        list.setLine(1, list.line(0));
        list.setLine(0, list.line(0).substr(8));
        list.append(list.line(1));
        EXPECT_EQ(list.lines(), (Lines { "Meeting", "7:30:00=Meeting", "7:30:00=Meeting" }));
    }

    TEST(AlarmList, PurgeRemovesEntriesWithAnEmptyMessage)
    {
        AlarmList list = listOf({ "7:30:00=", "", "=", "abc", "7:30:00=Meeting", "=x", "k=", " ",
            "8:00:00= ", "9:00:00=a=b", "==" });
        list.purge();
        EXPECT_EQ(list.lines(),
            (Lines { "abc", "7:30:00=Meeting", "=x", " ", "8:00:00= ", "9:00:00=a=b", "==" }));
    }

    TEST(AlarmList, PurgeOfOnlyEmptyMessagesLeavesNoEntries)
    {
        AlarmList list = listOf({ "", "=", "7:30:00=" });
        list.purge();
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.rowCount(), 2);
        AlarmList none;
        none.purge();
        EXPECT_TRUE(none.empty());
    }

} // namespace
} // namespace vexo
