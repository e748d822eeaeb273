// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The integer text rule agrees with a reference written the slow, obvious way: the rule's steps in
// order, with the range checked on the digit text rather than by arithmetic.

#include "settings/int_text.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Prints the input as hex escapes, since it may hold NULs or unprintable bytes, then aborts so
// that the fuzzer records the input as a crash.
[[noreturn]] void fail(const char* what, std::string_view text)
{
    std::fprintf(stderr, "property broken: %s for \"", what);
    for (const char c : text)
        std::fprintf(stderr, "\\x%02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\"\n");
    std::abort();
}

// A plain range test also takes bytes above 0x7f, which are negative where char is signed and
// would be undefined for std::isdigit.
bool isDecimal(char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(char c)
{
    return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Text of zeros alone comes back empty, so callers must read an empty result as the number 0.
std::string_view withoutLeadingZeros(std::string_view digits)
{
    while (!digits.empty() && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

// Digit text against a limit of the same base: fewer digits is smaller, equal length compares
// digit by digit.
bool notAbove(std::string_view digits, std::string_view limit)
{
    // Length stands for size only without leading zeros: "00000000005" has 11 digits but is below
    // the ten-digit limit. The limit itself must have none.
    digits = withoutLeadingZeros(digits);
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

std::optional<std::int32_t> referenceDecimal(std::string_view digits, bool negative)
{
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits) {
        if (!isDecimal(c))
            return std::nullopt;
    }
    // The sign picks the limit, so 2147483648 passes only after a minus.
    if (!notAbove(digits, negative ? "2147483648" : "2147483647"))
        return std::nullopt;
    // 64 bits hold 2147483648 until it is negated; the check above keeps the sum from growing past
    // that.
    std::int64_t value = 0;
    for (const char c : withoutLeadingZeros(digits))
        value = value * 10 + (c - '0');
    return static_cast<std::int32_t>(negative ? -value : value);
}

// Hexadecimal digits give the 32-bit pattern, not a magnitude: "FFFFFFFF" is -1 and "80000000" is
// the smallest value.
std::optional<std::int32_t> referenceHex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits) {
        if (!isHex(c))
            return std::nullopt;
    }
    const std::string_view significant = withoutLeadingZeros(digits);
    // Eight digits fill 32 bits; leading zeros are not counted, so "000000001" is still 1.
    if (significant.size() > 8)
        return std::nullopt;
    const unsigned long pattern
        = significant.empty() ? 0 : std::strtoul(std::string(significant).c_str(), nullptr, 16);
    return std::bit_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
}

std::optional<std::int32_t> reference(std::string_view input)
{
    std::string text(input);
    // Applies only at the very start, before spaces are skipped: "0x1F" becomes "$1F". A bare "0x"
    // stays as it is and is refused further down for having no digits.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.replace(0, 2, "$");
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty())
        return std::nullopt;
    const char first = rest.front();
    // After a sign only decimal digits count, so "-$5" and "-0x5" are refused.
    if (first == '-')
        return referenceDecimal(rest.substr(1), true);
    if (first == '+')
        return referenceDecimal(rest.substr(1), false);
    if (first == '$' || first == 'x' || first == 'X')
        return referenceHex(rest.substr(1));
    // Reached by a prefix behind spaces, as in "  0x1F", which the replacement above did not see.
    if (first == '0' && rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X'))
        return referenceHex(rest.substr(2));
    return referenceDecimal(rest, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (vexo::parseIntText(text) != reference(text))
        fail("parseIntText differs from the reference", text);

    // Every number reads back from the forms the program writes and the hexadecimal ones a user
    // may type.
    if (size >= 4) {
        // The first byte becomes the highest: 12 34 56 78 gives 0x12345678.
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = (bits << 8) | data[i];
        const auto value = std::bit_cast<std::int32_t>(bits);
        char forms[4][32];
        std::snprintf(forms[0], sizeof forms[0], "%d", value);
        std::snprintf(forms[1], sizeof forms[1], "$%X", bits);
        std::snprintf(forms[2], sizeof forms[2], "0x%08x", bits);
        std::snprintf(forms[3], sizeof forms[3], "  X%x", bits);
        for (const char* form : forms) {
            // An empty result compares unequal to any number, so a refused form fails here too.
            if (vexo::parseIntText(form) != value)
                fail("a written number does not read back", form);
        }
    }
    return 0;
}
