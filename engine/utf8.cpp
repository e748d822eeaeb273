// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/utf8.h"

namespace vexo {

namespace {

    // The well-formed sequences by their first byte: how long they are and the range of their
    // second byte (the others are 0x80..0xBF). These ranges leave out overlong forms, surrogates
    // and code points above U+10FFFF.
    struct Lead {
        unsigned char first;
        unsigned char last;
        std::size_t length;
        unsigned char low;
        unsigned char high;
    };
    constexpr Lead kLeads[] = {
        { 0xC2, 0xDF, 2, 0x80, 0xBF },
        { 0xE0, 0xE0, 3, 0xA0, 0xBF },
        { 0xE1, 0xEC, 3, 0x80, 0xBF },
        { 0xED, 0xED, 3, 0x80, 0x9F },
        { 0xEE, 0xEF, 3, 0x80, 0xBF },
        { 0xF0, 0xF0, 4, 0x90, 0xBF },
        { 0xF1, 0xF3, 4, 0x80, 0xBF },
        { 0xF4, 0xF4, 4, 0x80, 0x8F },
    };

    // The start and length of the well-formed sequence that byte at lies inside of, not at its
    // start; length 0 when there is none.
    struct Split {
        std::size_t start = 0;
        std::size_t length = 0;
    };
    Split splitAt(std::string_view text, std::size_t at)
    {
        if (at == 0 || at >= text.size())
            return {};
        for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
            const std::size_t start = at - back;
            if ((static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
                continue;
            char32_t ignored = 0;
            const std::size_t length = decodeUtf8(text.substr(start), ignored);
            return length > back ? Split { start, length } : Split {};
        }
        return {};
    }

} // namespace

std::size_t wholeCharacterStart(std::string_view text, std::size_t at)
{
    const Split split = splitAt(text, at);
    return split.length ? split.start : at;
}

std::size_t wholeCharacterEnd(std::string_view text, std::size_t at)
{
    const Split split = splitAt(text, at);
    return split.length ? split.start + split.length : at;
}

std::size_t decodeUtf8(std::string_view bytes, char32_t& codePoint)
{
    if (bytes.empty())
        return 0;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    for (const Lead& form : kLeads) {
        if (lead < form.first || lead > form.last)
            continue;
        // The size is tested first, so at(1) and the loop below never read past a sequence cut
        // short.
        if (bytes.size() < form.length || at(1) < form.low || at(1) > form.high)
            return 0;
        // The mask keeps the payload bits of the first byte: for length 3 it is 0x0F, so E2 82 AC
        // starts as 2, grows to 0x82 and ends as 0x20AC.
        char32_t value = lead & (0xFF >> (form.length + 1));
        for (std::size_t i = 1; i < form.length; ++i) {
            if ((at(i) & 0xC0) != 0x80)
                return 0;
            value = (value << 6) | (at(i) & 0x3F);
        }
        // Set only once every byte has passed, so a failed call leaves the caller's value alone.
        codePoint = value;
        return form.length;
    }
    return 0;
}

bool isValidUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = decodeUtf8(bytes, codePoint);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    const int length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    // The shifted 0xFF00 supplies the length marker: for length 2 its low byte is 0xC0, so U+00E9
    // becomes C3 A9.
    out += static_cast<char>(((0xFF00 >> length) & 0xFF) | (c >> (6 * (length - 1))));
    for (int shift = 6 * (length - 2); shift >= 0; shift -= 6)
        out += static_cast<char>(0x80 | ((c >> shift) & 0x3F));
}

} // namespace vexo
