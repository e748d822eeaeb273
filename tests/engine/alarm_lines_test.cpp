// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/alarm_lines.h"
#include "tests/list_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexo {
namespace {

    using Lines = std::vector<std::string>;
    using namespace std::string_literals;

    // One row of the table: the raw bytes of a list and the lines they must give, with name as the
    // test's suffix, so names must be unique and hold no spaces or punctuation.
    struct SplitCase {
        const char* name;
        // A std::string, not a char pointer, so that rows written with the s suffix keep their NUL
        // and the bytes after it.
        std::string bytes;
        // Without their line ends. {} means no line at all, { "" } one empty line.
        Lines lines;
    };

    class SplitLines : public testing::TestWithParam<SplitCase> { };

    TEST_P(SplitLines, Splits)
    {
        EXPECT_EQ(linesOf(splitLines(GetParam().bytes)), GetParam().lines);
    }

    // CR LF is one end, but LF CR is two: "a\n\rb" gives "a", "", "b". A NUL stops the reading,
    // and the text before it still counts as a line unless it is empty: "a\r\n\0b" gives only "a".
    INSTANTIATE_TEST_SUITE_P(Rules, SplitLines,
        testing::Values(SplitCase { "Empty", "", {} },
            SplitCase { "OneLineWithoutEnd", "a", { "a" } },
            SplitCase { "CrLf", "a\r\nb\r\n", { "a", "b" } },
            SplitCase { "Lf", "a\nb\n", { "a", "b" } }, SplitCase { "Cr", "a\rb\r", { "a", "b" } },
            SplitCase { "LastLineWithoutEnd", "a\r\nb", { "a", "b" } },
            SplitCase { "LfCrIsTwoEnds", "a\n\rb", { "a", "", "b" } },
            SplitCase { "CrCr", "a\r\rb", { "a", "", "b" } },
            SplitCase { "LfLf", "a\n\nb", { "a", "", "b" } },
            SplitCase { "CrLfCrLf", "a\r\n\r\nb", { "a", "", "b" } },
            SplitCase { "MixedEnds", "a\rb\nc\r\nd", { "a", "b", "c", "d" } },
            SplitCase { "OnlyCrLf", "\r\n", { "" } }, SplitCase { "OnlyLf", "\n", { "" } },
            SplitCase { "OnlyCr", "\r", { "" } }, SplitCase { "OnlyLfCr", "\n\r", { "", "" } },
            SplitCase { "EndAtTheEndAddsNoLine", "a\r\n", { "a" } },
            SplitCase { "EmptyLastLineKept", "a\r\n\r\n", { "a", "" } },
            SplitCase { "LeadingEmptyLine", "\r\n7:30:00=x\r\n", { "", "7:30:00=x" } },
            SplitCase { "NulEndsTheText", "a=1\r\nb=2\0c=3\r\n"s, { "a=1", "b=2" } },
            SplitCase { "NulAtTheStart", "\0a\r\n"s, {} },
            SplitCase { "NulAfterLineEnd", "a\r\n\0b"s, { "a" } },
            SplitCase { "NulBetweenCrAndLf", "a\r\0\nb"s, { "a" } },
            SplitCase { "ByteOrderMarkKept",
                "\xEF\xBB\xBF"
                "7:30:00=x\r\n",
                { "\xEF\xBB\xBF"
                  "7:30:00=x" } },
            SplitCase { "InvalidUtf8Kept", "\xFF\xFE=\x80\xC0\r\n", { "\xFF\xFE=\x80\xC0" } },
            SplitCase { "NothingTrimmed", " 7:30:00 = x \t\r\n", { " 7:30:00 = x \t" } }),
        [](const testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.name); });

    TEST(SplitLinesLarge, KeepsATenMegabyteLine)
    {
        std::string big(10 * 1024 * 1024, 'x');
        big[5] = '=';
        // A lead byte with no continuation byte after it is invalid UTF-8, and must come through
        // unchanged.
        big[100] = '\xC3';
        // The long line stands between a CR LF and a lone CR, so both its edges are checked.
        const Lines lines = linesOf(splitLines("a\r\n" + big + "\rb"));
        // ASSERT, because the indexing below would read past the vector if lines were missing.
        ASSERT_EQ(lines.size(), 3U);
        EXPECT_EQ(lines[0], "a");
        EXPECT_EQ(lines[1], big);
        EXPECT_EQ(lines[2], "b");
    }

    TEST(JoinLines, EndsEveryLineWithCrLf)
    {
        EXPECT_EQ(joinLines({}), "");
        EXPECT_EQ(joinLines({ "" }), "\r\n");
        EXPECT_EQ(joinLines({ "7:30:00=Meeting" }), "7:30:00=Meeting\r\n");
        EXPECT_EQ(joinLines({ "a", "", "b" }), "a\r\n\r\nb\r\n");
        // A NUL is written as it stands, though splitLines would read these bytes back as "a"
        // alone.
        EXPECT_EQ(joinLines({ "a\0b"s }), "a\0b\r\n"s);
    }

    TEST(JoinLines, RoundTripsManyLines)
    {
        Lines lines;
        lines.reserve(200'000);
        // The hours repeat every 24 lines, but the number in the message makes each line unique,
        // so a lost or swapped line shows.
        for (int i = 0; i < 200'000; ++i)
            lines.push_back(std::to_string(i % 24) + ":30:00=message number " + std::to_string(i));
        // This holds because no line here contains a CR, LF or NUL.
        EXPECT_EQ(linesOf(splitLines(joinLines(lines))), lines);
    }

} // namespace
} // namespace vexo
