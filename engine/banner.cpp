// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/banner.h"

#include "engine/clock.h"
#include "engine/utf8.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vexo {

namespace {

    // Where the substring rule's bytes lie in text: the 0-based first byte and how many.
    struct Span {
        std::size_t first = 0;
        std::size_t length = 0;
    };
    Span substringSpan(std::string_view text, std::int32_t start, std::int32_t count)
    {
        const auto length = static_cast<std::int64_t>(text.size());
        if (start > length || count < 1)
            return {};
        const std::int64_t first = std::max<std::int64_t>(start, 1);
        const std::int64_t taken = std::min<std::int64_t>(count, length - first + 1);
        return { static_cast<std::size_t>(first - 1), static_cast<std::size_t>(taken) };
    }

    // The window of the substring rule as the panel draws it: a character that an edge of the
    // window cuts is left out whole, so no broken glyph shows. The window itself, and every
    // position, still counts bytes.
    std::string drawnWindow(std::string_view text, std::int32_t start, std::int32_t count)
    {
        const Span span = substringSpan(text, start, count);
        const std::size_t begin = wholeCharacterEnd(text, span.first);
        const std::size_t end = wholeCharacterStart(text, span.first + span.length);
        return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
    }

} // namespace

std::string substringRule(std::string_view text, std::int32_t start, std::int32_t count)
{
    const Span span = substringSpan(text, start, count);
    return std::string(text.substr(span.first, span.length));
}

BannerStep bannerTick(std::string_view lastMessage, std::int32_t pos)
{
    // Compared in 64 bits: p + 6 cannot overflow, and no text length is cut short.
    const auto length = static_cast<std::int64_t>(lastMessage.size());
    if (length > static_cast<std::int64_t>(pos) + 6) {
        // The window holds at most p + 20 bytes; a count beyond the 32-bit range means "all".
        const std::int64_t count = std::min<std::int64_t>(
            static_cast<std::int64_t>(pos) + 20, std::numeric_limits<std::int32_t>::max());
        BannerStep step;
        step.caption = drawnWindow(lastMessage, pos, static_cast<std::int32_t>(count));
        // BannerPos is a signed 32-bit counter; stepping it in unsigned arithmetic wraps it at its
        // maximum instead of overflowing, which signed arithmetic leaves undefined.
        step.nextPos = static_cast<std::int32_t>(static_cast<std::uint32_t>(pos) + 1U);
        return step;
    }
    // The resting tick: the caption keeps the last window.
    return BannerStep { std::nullopt, 0 };
}

BannerStep bannerAfter(std::string_view lastMessage, std::int32_t pos, std::int64_t ticks)
{
    if (ticks <= 0)
        return BannerStep { std::nullopt, pos };
    const auto length = static_cast<std::int64_t>(lastMessage.size());
    // The first tick starts from wherever the banner stood (the text may have changed under it).
    std::optional<std::int64_t> shown;
    std::int64_t p = 0;
    if (length > static_cast<std::int64_t>(pos) + 6) {
        shown = pos;
        p = pos + std::int64_t { 1 };
    }
    std::int64_t rest = ticks - 1;
    for (; rest > 0 && p < 0; --rest) {
        // Below the cycle (only a wrapped counter gets there): tick by tick.
        if (length > p + 6)
            shown = p++;
        else
            p = 0;
    }
    if (rest > 0 && length >= 7) {
        // From here the positions go round 0..L-6, a cycle of L - 5 ticks whose last one rests
        // and leaves the caption of the one before.
        const std::int64_t cycle = length - 5;
        const std::int64_t last = (p + rest - 1) % cycle;
        if (last != cycle - 1)
            shown = last;
        else if (rest >= 2)
            shown = last - 1;
        p = (p + rest) % cycle;
    } else if (rest > 0) {
        p = 0; // too short to show: every tick rests
    }
    BannerStep result;
    result.nextPos = static_cast<std::int32_t>(static_cast<std::uint32_t>(p));
    if (shown)
        result.caption = bannerTick(lastMessage, static_cast<std::int32_t>(*shown)).caption;
    return result;
}

std::int64_t bannerTicksBetween(
    std::int64_t sinceMs, std::int64_t nowMs, std::int64_t steadyMs, std::int64_t periodMs)
{
    const auto firings = [periodMs](std::int64_t ms) {
        // The firings up to ms, counted from the epoch: floored, before 1970 too.
        const std::int64_t t = ms - kTickPhaseMs;
        return t / periodMs - (t % periodMs < 0 ? 1 : 0);
    };
    if (std::abs((nowMs - sinceMs) - steadyMs) < 1000)
        return firings(nowMs) - firings(sinceMs);
    return steadyMs / periodMs;
}

} // namespace vexo
