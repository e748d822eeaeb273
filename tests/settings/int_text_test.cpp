// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/int_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace vexo {
namespace {

    // Runs parseIntText over three tables of texts and compares the result with what each text
    // must give: a number, or nullopt where the text must be refused. A row goes as the parameter
    // through one shared test, which compares the whole optional, so a refused number fails just
    // as a wrong one does.
    struct Case {
        std::string text;
        std::optional<std::int32_t> want;
    };

    // Quoted, with every byte outside printable ASCII as \xNN, so that each case has a readable
    // name.
    void PrintTo(const Case& c, std::ostream* os)
    {
        static constexpr char kHex[] = "0123456789ABCDEF";
        *os << '"';
        // An unsigned byte keeps b >> 4 within 0 to 15; a negative char would index before kHex. A
        // tab, 9, comes out as \x09.
        for (unsigned char b : c.text) {
            if (b >= 32 && b < 127)
                *os << static_cast<char>(b);
            else
                *os << "\\x" << kHex[b >> 4] << kHex[b & 15];
        }
        *os << '"';
    }

    class IntText : public testing::TestWithParam<Case> { };

    TEST_P(IntText, Converts)
    {
        EXPECT_EQ(parseIntText(GetParam().text), GetParam().want);
    }

    // Both ends of the 32-bit range pass and one step beyond gives nullopt. Leading zeros do not
    // count as size: 21 digits may still be 2147483647.
    INSTANTIATE_TEST_SUITE_P(Decimal, IntText,
        testing::Values(Case { "100", 100 }, Case { "5000", 5000 }, Case { "0", 0 },
            Case { "-20", -20 }, Case { "+5", 5 }, Case { " -12", -12 }, Case { "   7", 7 },
            Case { "0007", 7 }, Case { "-0", 0 }, Case { "2147483647", 2147483647 },
            Case { "-2147483648", INT32_MIN }, Case { "000000000002147483647", 2147483647 },
            Case { "2147483648", std::nullopt }, Case { "-2147483649", std::nullopt },
            Case { "99999999999999999999", std::nullopt }));

    // Hex digits are a 32-bit pattern, so $FFFFFFFF is -1; only a ninth digit after the leading
    // zeros overflows.
    INSTANTIATE_TEST_SUITE_P(Hexadecimal, IntText,
        testing::Values(Case { "0x3E8", 1000 }, Case { "0X3e8", 1000 }, Case { "$3E8", 1000 },
            Case { "$3e8", 1000 }, Case { "x1F", 31 }, Case { "X1f", 31 }, Case { " $10", 16 },
            Case { "  0x10", 16 }, Case { "0x0", 0 }, Case { "$FFFFFFFF", -1 },
            Case { "$80000000", INT32_MIN }, Case { "$7FFFFFFF", 2147483647 },
            Case { "$000000001", 1 }, Case { "$0000000000FFFFFFFF", -1 },
            Case { "$1FFFFFFFF", std::nullopt }, Case { "$100000000", std::nullopt }));

    // Leading spaces pass above, but a space after the digits does not, nor does a sign before a
    // hex prefix. The last row passes its length, since a plain literal would end at the NUL and
    // leave a valid "5".
    INSTANTIATE_TEST_SUITE_P(NoNumber, IntText,
        testing::Values(Case { "", std::nullopt }, Case { "   ", std::nullopt },
            Case { "abc", std::nullopt }, Case { "12abc", std::nullopt },
            Case { "12 ", std::nullopt }, Case { "- 1", std::nullopt }, Case { "-", std::nullopt },
            Case { "+", std::nullopt }, Case { "$", std::nullopt }, Case { "x", std::nullopt },
            Case { "0X", std::nullopt }, Case { "0x", std::nullopt }, Case { "0x-1", std::nullopt },
            Case { "-$5", std::nullopt }, Case { "-0x5", std::nullopt },
            Case { "+x5", std::nullopt }, Case { "$G", std::nullopt }, Case { "\t5", std::nullopt },
            Case { "5\r", std::nullopt }, Case { "1 2", std::nullopt },
            Case { "1.5", std::nullopt }, Case { "true", std::nullopt },
            Case { std::string("5\0", 2), std::nullopt }));

} // namespace
} // namespace vexo
