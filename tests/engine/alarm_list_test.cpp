// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/alarm_list.h"

#include "engine/alarm_lines.h"
#include "tests/list_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <span>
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
        EXPECT_EQ(linesOf(list), Lines { "b=2" });
    }

    TEST(AlarmList, AppendAndRemoveKeepTheOrder)
    {
        AlarmList list;
        list.append("b=2");
        list.append("a=1");
        list.append("b=2");
        EXPECT_EQ(linesOf(list), (Lines { "b=2", "a=1", "b=2" }));
        list.remove(1);
        EXPECT_EQ(linesOf(list), (Lines { "b=2", "b=2" }));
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
        EXPECT_EQ(linesOf(list), (Lines { "a=1", "b=", "c=333", "" }));
        list.setLine(1, "b=a much longer message");
        EXPECT_EQ(linesOf(list), (Lines { "a=1", "b=a much longer message", "c=333", "" }));
        list.setLine(3, "d=4");
        list.remove(0);
        EXPECT_EQ(linesOf(list), (Lines { "b=a much longer message", "c=333", "d=4" }));
        EXPECT_EQ(list.cell(1, 2), "333");
        list.remove(1);
        list.append("e=5");
        EXPECT_EQ(linesOf(list), (Lines { "b=a much longer message", "d=4", "e=5" }));
        EXPECT_EQ(list, listOf({ "b=a much longer message", "d=4", "e=5" }));
    }

    // A line's view points into the buffer that setLine rewrites.
    TEST(AlarmList, SetLineFromAViewOfTheListItself)
    {
        AlarmList list = listOf({ "7:30:00=Meeting", "x" });
        list.setLine(1, list.line(0));
        list.setLine(0, list.line(0).substr(8));
        list.append(list.line(1));
        EXPECT_EQ(linesOf(list), (Lines { "Meeting", "7:30:00=Meeting", "7:30:00=Meeting" }));
    }

    // Lines are found through blocks of lines and lengths of one or more bytes: every change must
    // leave each line where a list built afresh from the same lines would have it.
    // Where the index and the reading from the end find a line's key, and where it truly is.
    std::optional<std::size_t> scanAlarmKey(const AlarmList& list, std::string_view line)
    {
        return list.lastWithKey(lineKey(line));
    }

    std::optional<std::size_t> lastIndexIn(const Lines& lines, std::string_view line)
    {
        std::optional<std::size_t> last;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lineKey(lines[i]) == lineKey(line))
                last = i;
        return last;
    }

    void expectSameAs(const AlarmList& list, const Lines& want)
    {
        ASSERT_EQ(list.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(list.line(i), want[i]) << "line " << i;
        std::size_t seen = 0;
        list.forEachLine([&](std::size_t i, std::string_view line) {
            EXPECT_EQ(i, seen++);
            EXPECT_EQ(line, want[i]);
        });
        EXPECT_EQ(seen, want.size());
        EXPECT_EQ(list, listOf(want));
    }

    // Lengths around the one-, two- and three-byte forms of a stored length.
    std::string lineOfSize(std::size_t size, char fill)
    {
        static constexpr std::size_t sizes[] = { 0, 1, 127, 128, 300, 16383, 16384 };
        return std::string(sizes[size % std::size(sizes)], fill);
    }

    TEST(AlarmList, ChangesAcrossBlockBoundariesKeepEveryLine)
    {
        const std::size_t n = 3 * AlarmList::kBlockLines + 5;
        Lines want;
        for (std::size_t i = 0; i < n; ++i)
            want.push_back(i % 3 ? std::to_string(i) + "=m" : lineOfSize(i, 'a'));
        AlarmList list = listOf(want);
        expectSameAs(list, want);

        // Edits that grow and shrink lines and their stored lengths, on both sides of a boundary.
        const std::size_t edits[] = { 0, 63, 64, 65, 127, 128, n - 1, 64, 0 };
        for (std::size_t k = 0; k < std::size(edits); ++k) {
            want[edits[k]] = lineOfSize(k + 2, static_cast<char>('b' + k));
            list.setLine(edits[k], want[edits[k]]);
            expectSameAs(list, want);
        }
        // Deletions of a block's first and last line, and of the line that opens the last block.
        for (const std::size_t at : { std::size_t { 64 }, std::size_t { 63 }, std::size_t { 0 },
                 std::size_t { 2 * 64 - 2 }, n - 4 - 1, std::size_t { 130 } }) {
            want.erase(want.begin() + static_cast<std::ptrdiff_t>(at));
            list.remove(at);
            expectSameAs(list, want);
        }
        // Down to exactly two blocks, then one line over, then the list emptied from the front.
        while (want.size() > 2 * AlarmList::kBlockLines) {
            want.pop_back();
            list.remove(want.size());
        }
        expectSameAs(list, want);
        want.push_back("x=1");
        list.append("x=1");
        expectSameAs(list, want);
        while (!want.empty()) {
            want.erase(want.begin());
            list.remove(0);
        }
        expectSameAs(list, want);
        list.append("y=2");
        expectSameAs(list, { "y=2" });
    }

    // Two whole blocks and one line over; one line deleted, then a block and one more added: the
    // block count must follow both, or reading a line of the new block aborts.
    TEST(AlarmList, DeleteAtABlocksEdgeThenGrowthKeepsEveryLine)
    {
        Lines want;
        for (std::size_t i = 0; i < 2 * AlarmList::kBlockLines + 1; ++i)
            want.push_back(std::to_string(i % 24) + ":00:00=alarm " + std::to_string(i));
        AlarmList list = listOf(want);
        want.erase(want.begin() + 5);
        list.remove(5);
        for (std::size_t i = 0; i < AlarmList::kBlockLines + 1; ++i) {
            want.push_back("12:00:00=new " + std::to_string(i));
            list.append(want.back());
        }
        ASSERT_EQ(list.size(), 193U);
        expectSameAs(list, want);
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(list.cell(1, static_cast<int>(i) + 1), lineMessage(want[i])) << i;
    }

    TEST(AlarmList, PurgeAcrossBlocksKeepsEveryOtherLine)
    {
        Lines all;
        Lines kept;
        for (std::size_t i = 0; i < 5 * AlarmList::kBlockLines; ++i) {
            // Runs of empty messages of varying length, so the kept lines move by uneven steps.
            const bool keep = (i * 7) % 5 < 2;
            all.push_back(keep ? std::to_string(i) + "=m" + lineOfSize(i, 'k') : "k=");
            if (keep)
                kept.push_back(all.back());
        }
        AlarmList list = listOf(all);
        list.purge();
        expectSameAs(list, kept);
    }

    TEST(AlarmList, PurgeRemovesEntriesWithAnEmptyMessage)
    {
        AlarmList list = listOf({ "7:30:00=", "", "=", "abc", "7:30:00=Meeting", "=x", "k=", " ",
            "8:00:00= ", "9:00:00=a=b", "==" });
        list.purge();
        EXPECT_EQ(linesOf(list),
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

    // Runs of empty lines, of every length from one to several blocks, among lines that stay and
    // lines with an empty message, some with lengths of several bytes: the purge keeps what the
    // line-by-line rule keeps, and the empty key stays known exactly while a kept line has it.
    TEST(AlarmList, PurgeDropsRunsOfEmptyLinesAsEachLineWould)
    {
        const Lines others { "7:30:00=Tea", "=", "k=", "=x", "abc", std::string(128, 'a'),
            "8:00:00=" + std::string(16384, 'm'), "9:00:00=" + std::string(300, 'n') };
        std::mt19937 random(24);
        for (int round = 0; round < 200; ++round) {
            Lines all;
            while (all.size() < 3 * AlarmList::kBlockLines) {
                const std::size_t run
                    = random() % 4 == 0 ? random() % (2 * AlarmList::kBlockLines) : random() % 10;
                all.insert(all.end(), run, "");
                all.push_back(others[random() % others.size()]);
            }
            if (random() % 2 == 0)
                all.insert(all.end(), random() % 20, "");
            Lines kept;
            for (const std::string& line : all)
                if (!lineMessage(line).empty())
                    kept.push_back(line);
            AlarmList list = listOf(all);
            list.purge();
            ASSERT_EQ(linesOf(list), kept) << "round " << round;
            const bool emptyKeyKept = std::any_of(kept.begin(), kept.end(),
                [](const std::string& line) { return lineKey(line).empty(); });
            ASSERT_EQ(list.mayHoldKey(""), emptyKeyKept) << "round " << round;
            for (std::size_t i = 0; i < kept.size(); ++i)
                ASSERT_EQ(list.line(i), kept[i]) << "round " << round << ", line " << i;
            ASSERT_EQ(list.keys().distinctKeys(), listOf(kept).keys().distinctKeys());
        }
    }

    // The index of keys after any mix of changes says yes for exactly the keys some line holds,
    // and its generation moves whenever that set of keys changes, and for an edit only then.
    TEST(KeyIndex, FollowsEveryChangeOfTheList)
    {
        const std::vector<std::string> keys { "", "7:30:00", "7:30:01", "8:00:00 AM", "x" };
        const auto lineWith = [&](std::mt19937& random) {
            const std::string& key = keys[random() % keys.size()];
            switch (random() % 4) {
            case 0:
                return key.empty() ? std::string() : key; // no "=": the empty key
            case 1:
                return key + "=";
            default:
                return key + "=m" + std::string(random() % 3 == 0 ? 200 : 1, 'x');
            }
        };
        std::mt19937 random(22);
        AlarmList list;
        for (int step = 0; step < 3000; ++step) {
            const std::uint64_t before = list.keys().generation();
            std::set<std::string> keysBefore;
            list.forEachLine(
                [&](std::size_t, std::string_view l) { keysBefore.emplace(lineKey(l)); });
            const unsigned change = random() % 8;
            switch (change) {
            case 0:
            case 1:
            case 2:
                list.append(lineWith(random));
                break;
            case 3:
            case 4:
                if (!list.empty())
                    list.setLine(random() % list.size(), lineWith(random));
                break;
            case 5:
                if (!list.empty())
                    list.remove(random() % list.size());
                break;
            case 6:
                if (random() % 10 == 0)
                    list.purge();
                break;
            default:
                if (random() % 20 == 0)
                    list = splitLines(joinLines(list)); // a load
                break;
            }
            std::set<std::string> held;
            list.forEachLine([&](std::size_t, std::string_view l) { held.emplace(lineKey(l)); });
            for (const std::string& key : keys)
                ASSERT_EQ(list.mayHoldKey(key), held.count(key) == 1)
                    << "key '" << key << "' after step " << step;
            if (held != keysBefore) {
                ASSERT_NE(list.keys().generation(), before) << "step " << step;
            } else if (change != 7) { // a load makes a new index, with a generation of its own
                ASSERT_EQ(list.keys().generation(), before) << "step " << step;
            }
            ASSERT_EQ(list.keys().distinctKeys(), held.size());
        }
    }

    // Many distinct keys: slots freed in the middle of a run of probes leave every other key
    // findable, and the index holds only what is left.
    TEST(KeyIndex, RemovingKeysKeepsTheOthersFindable)
    {
        AlarmList list;
        for (int i = 0; i < 5000; ++i)
            list.append(std::to_string(i) + "=m");
        for (int i = 4999; i >= 0; i -= 3)
            list.remove(static_cast<std::size_t>(i));
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(list.mayHoldKey(std::to_string(i)), (4999 - i) % 3 != 0) << i;
        // Asked many at once (more than one batch, the empty key among them), the same answers,
        // with and without a line of the empty key.
        std::vector<std::string> texts { "" };
        for (int i = 0; i < 6000; i += 7)
            texts.push_back(std::to_string(i));
        const std::vector<std::string_view> asked(texts.begin(), texts.end());
        std::unique_ptr<bool[]> answers(new bool[asked.size()]);
        for (const bool blankLine : { false, true }) {
            if (blankLine)
                list.append("");
            list.keys().mayHoldEach(asked, std::span(answers.get(), asked.size()));
            for (std::size_t i = 0; i < asked.size(); ++i)
                ASSERT_EQ(answers[i], list.mayHoldKey(asked[i])) << "'" << asked[i] << "'";
            EXPECT_EQ(answers[0], blankLine);
        }
        list.remove(list.size() - 1);
        EXPECT_EQ(list.lastWithKey("4999"), std::nullopt);
        EXPECT_EQ(list.lastWithKey("4998"), list.size() - 1);
        list.purge();
        while (!list.empty())
            list.remove(0);
        EXPECT_EQ(list.keys().distinctKeys(), 0U);
        EXPECT_FALSE(list.mayHoldKey("1"));
    }

    // The last line with a key, found from the end in blocks of lines: across block edges, with
    // lines whose lengths take more than one byte.
    TEST(AlarmList, LastWithKeyFindsTheLastLine)
    {
        Lines lines(200, "a=1");
        lines[0] = "k=first";
        lines[63] = "k=" + std::string(300, 'x');
        lines[64] = "k=";
        lines[65] = std::string(20000, 'y');
        const AlarmList list = listOf(lines);
        EXPECT_EQ(list.lastWithKey("k"), 64U);
        EXPECT_EQ(list.lastWithKey("a"), 199U);
        EXPECT_EQ(list.lastWithKey(""), 65U);
        EXPECT_EQ(list.lastWithKey("b"), std::nullopt);
        EXPECT_EQ(listOf({ "k=only" }).lastWithKey("k"), 0U);
        EXPECT_EQ(listOf({}).lastWithKey(""), std::nullopt);
    }

    // A file with blank and long lines at the edges of the list's blocks of 64 lines, closed
    // (purged and saved) and loaded again: every alarm is still there, in its order, and the
    // saved bytes are exactly the alarms with CR LF.
    struct BlockCase {
        const char* name;
        Lines lines;
    };

    Lines withAt(std::size_t count, std::initializer_list<std::pair<std::size_t, std::string>> at)
    {
        Lines lines;
        for (std::size_t i = 0; i < count; ++i)
            lines.push_back("7:" + std::to_string(10 + i % 50) + ":00=alarm " + std::to_string(i));
        for (const auto& [index, line] : at)
            lines[index] = line;
        return lines;
    }

    class BlockEdges : public testing::TestWithParam<BlockCase> { };

    TEST_P(BlockEdges, CloseAndReloadKeepEveryAlarm)
    {
        const Lines& file = GetParam().lines;
        std::string bytes;
        Lines kept;
        std::string saved;
        for (const std::string& line : file) {
            bytes += line + "\r\n";
            if (!lineMessage(line).empty()) {
                kept.push_back(line);
                saved += line + "\r\n";
            }
        }
        AlarmList list = splitLines(bytes);
        expectSameAs(list, file);
        list.purge();
        expectSameAs(list, kept);
        EXPECT_EQ(joinLines(list), saved);
        expectSameAs(splitLines(joinLines(list)), kept);
        for (const std::string& line : kept)
            EXPECT_EQ(scanAlarmKey(list, line), lastIndexIn(kept, line));
    }

    const std::string kLong(300, 'L');
    const std::string kVeryLong(20000, 'V');

    INSTANTIATE_TEST_SUITE_P(Files, BlockEdges,
        testing::Values(BlockCase { "BlankBeforeTheOnlyAlarm", { "", "7:30:00=Meeting" } },
            BlockCase { "BlankBetweenAlarms", { "7:00:00=a", "", "8:00:00=b" } },
            BlockCase { "BlanksAtBothEnds", { "", "7:00:00=a", "=", "" } },
            BlockCase { "BlankEndsTheFirstBlock", withAt(70, { { 63, "" } }) },
            BlockCase { "BlankStartsTheSecondBlock", withAt(70, { { 64, "" } }) },
            BlockCase {
                "BlanksAroundTheBlockEdge", withAt(130, { { 63, "" }, { 64, "" }, { 128, "" } }) },
            BlockCase { "AWholeBlockOfBlanks",
                [] {
                    Lines lines(64, "");
                    lines.push_back("7:30:00=after a block of blanks");
                    return lines;
                }() },
            BlockCase { "LongLinesAfterABlank",
                withAt(70,
                    { { 62, "" }, { 63, "7:30:00=" + kLong }, { 64, "=" }, { 65, kVeryLong } }) },
            BlockCase { "LongEmptyMessagesArePurged",
                withAt(140,
                    { { 0, kLong + "=" }, { 64, kVeryLong + "=" }, { 127, "" }, { 128, "=" } }) },
            BlockCase { "OnlyBlanks", Lines(129, "") }),
        [](const testing::TestParamInfo<BlockCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace vexo
