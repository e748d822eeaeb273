// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/alarm_lines.h"

#include <algorithm>
#include <cstring>

namespace vexo {

std::size_t listTextLength(std::string_view bytes)
{
    const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
    // With no NUL the whole length is returned, so splitLines can hand the result straight to
    // substr.
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data())
               : bytes.size();
}

AlarmList splitLines(std::string_view bytes)
{
    // The bytes before the first NUL on its line still form a line.
    bytes = bytes.substr(0, listTextLength(bytes));

    AlarmList lines;
    if (bytes.empty())
        return lines;
    const auto lf = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    const auto cr = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r'));
    // A CR LF pair counts in both totals, so the larger one fits a file with one style of line
    // end, plus 1 for an unended last line. Mixed ends can exceed it: "a\rb\nc" reserves 2 but
    // holds 3, and the list grows.
    lines.reserve(std::max(lf, cr) + 1, bytes.size());

    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    // The next CR and the next LF at or after the scan position, each found once by memchr.
    auto next = [end](const char* from, char c) {
        const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* nextCr = next(begin, '\r');
    const char* nextLf = next(begin, '\n');

    const char* pos = begin;
    while (pos < end) {
        // Searched again only once pos has passed the hit. A byte with no further hit stays at
        // end, so an LF-only text is scanned for CR once.
        if (nextCr < pos)
            nextCr = next(pos, '\r');
        if (nextLf < pos)
            nextLf = next(pos, '\n');
        const char* lineEnd = std::min(nextCr, nextLf);
        lines.append(std::string_view(pos, static_cast<std::size_t>(lineEnd - pos)));
        // Only an unended last line stops here; "a\r\n" leaves by the loop condition, without an
        // extra empty line.
        if (lineEnd == end)
            break;
        pos = lineEnd + lineEndLength(bytes, static_cast<std::size_t>(lineEnd - begin));
    }
    return lines;
}

std::string joinLines(const AlarmList& lines)
{
    // Summed first so that the appends below need no reallocation.
    std::size_t total = 0;
    lines.forEachLine(
        [&](std::size_t, std::string_view line) { total += line.size() + kLineEnd.size(); });
    std::string bytes;
    bytes.reserve(total);
    lines.forEachLine([&](std::size_t, std::string_view line) {
        bytes.append(line);
        bytes.append(kLineEnd);
    });
    return bytes;
}

} // namespace vexo
