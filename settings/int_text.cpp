// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/int_text.h"

#include <cstdint>

namespace vexo {

namespace {

    int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }

    // One or more hexadecimal digits up to the end; leading zeros do not count towards the eight
    // digits that a 32-bit pattern holds.
    std::optional<std::int32_t> parseHex(std::string_view digits)
    {
        if (digits.empty())
            return std::nullopt;
        std::uint32_t value = 0;
        int significant = 0;
        for (char c : digits) {
            int d = hexDigit(c);
            if (d < 0)
                return std::nullopt;
            if (significant > 0 || d != 0)
                ++significant;
            if (significant > 8)
                return std::nullopt;
            value = (value << 4) | static_cast<std::uint32_t>(d);
        }
        // The pattern is taken as signed, so $FFFFFFFF is -1.
        return static_cast<std::int32_t>(value);
    }

    std::optional<std::int32_t> parseDecimal(std::string_view digits, bool negative)
    {
        if (digits.empty())
            return std::nullopt;
        const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
        std::int64_t value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
            if (value > limit)
                return std::nullopt;
        }
        return static_cast<std::int32_t>(negative ? -value : value);
    }

} // namespace

std::optional<std::int32_t> parseIntText(std::string_view text)
{
    // "0x" at the very start counts as "$" only when digits could follow it; "0X" alone is then
    // read below as a prefix without digits, which fails all the same.
    std::string_view rest = text;
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        return parseHex(rest.substr(2));

    // Only the space character is skipped: a tab or a line end before the number makes it no
    // number.
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty())
        return std::nullopt;

    switch (rest.front()) {
    case '-':
        return parseDecimal(rest.substr(1), true);
    case '+':
        return parseDecimal(rest.substr(1), false);
    case '$':
    case 'x':
    case 'X':
        return parseHex(rest.substr(1));
    default:
        break;
    }
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        return parseHex(rest.substr(2));
    return parseDecimal(rest, false);
}

} // namespace vexo
