// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/catch_up.h"

#include "engine/tick.h"
#include "engine/utf8.h"

#include <algorithm>
#include <unordered_set>

namespace vexo {

namespace {

    // Every local second of the day shows at least once in this many seconds of the UTC clock,
    // even when an offset change skips an hour or two of them.
    constexpr std::int64_t kWholeDay = kSecondsPerDay + 2 * 3600;
    // How many passed alarms the stderr line names, and how much of each message.
    constexpr std::size_t kNamed = 10;
    constexpr std::size_t kMessageBytes = 60;

    // Each second from first to last with its local time; the zone is asked once for each stretch
    // of one offset, not once a second.
    template <typename Visit>
    void forEachLocalSecond(
        std::int64_t first, std::int64_t last, const LocalTimeAt& localAt, Visit&& visit)
    {
        for (std::int64_t t = first; t <= last;) {
            const std::int64_t offset = offsetAt(t, localAt);
            const std::int64_t end = offsetChange(t, offset, last, localAt) - 1;
            for (; t <= end; ++t)
                visit(localFromCivil(t + offset, t));
        }
    }

    // At most kMessageBytes of text, never ending inside a character.
    std::string shortened(std::string_view text)
    {
        std::size_t end = 0;
        while (end < text.size()) {
            char32_t codePoint = 0;
            const std::size_t length
                = std::max<std::size_t>(1, decodeUtf8(text.substr(end), codePoint));
            if (end + length > kMessageBytes)
                return std::string(text.substr(0, end)) + "...";
            end += length;
        }
        return std::string(text);
    }

    std::string duration(std::int64_t seconds)
    {
        const auto part
            = [](std::int64_t n, const char* unit) { return std::to_string(n) + " " + unit; };
        // The larger unit, and the smaller one unless it is 0.
        const auto two = [&](std::int64_t big, const char* bigUnit, std::int64_t small,
                             const char* smallUnit) {
            return part(big, bigUnit) + (small != 0 ? " " + part(small, smallUnit) : "");
        };
        if (seconds >= 3600)
            return two(seconds / 3600, "h", seconds / 60 % 60, "min");
        if (seconds >= 60)
            return two(seconds / 60, "min", seconds % 60, "s");
        return part(seconds, "s");
    }

} // namespace

MissedSeconds missedSeconds(std::int64_t last, std::int64_t now, const AlarmList& list,
    const TimeSettings& settings, const LocalTimeAt& localAt)
{
    MissedSeconds missed;
    if (now - last <= 1)
        return missed;
    missed.gap = now - last;
    const bool catchUp = missed.gap <= kCatchUpSeconds;
    const std::int64_t first = catchUp ? last + 1 : std::max(last + 1, now - kWholeDay);
    std::string text;
    std::unordered_set<std::string> named;
    forEachLocalSecond(first, now - 1, localAt, [&](const LocalTime& local) {
        text.clear();
        appendTimeText(text, local.hour, local.minute, local.second, settings);
        if (text == kMidnightText)
            missed.midnight = local;
        // The index answers for most seconds without reading a line.
        if (!alarmMayBeDue(list, text))
            return;
        std::optional<std::string> message = scanAlarms(list, text);
        if (!message)
            return;
        if (catchUp)
            missed.ring = std::move(message);
        else if (named.insert(text).second)
            missed.passedOver.push_back({ text, std::move(*message) });
    });
    return missed;
}

std::string passedOverText(const MissedSeconds& missed)
{
    std::string text = "the clock went on " + duration(missed.gap)
        + " without a tick (a suspend, a stall or the clock set forward); more than "
        + duration(kCatchUpSeconds) + " late, these alarms did not ring: ";
    const std::size_t shown = std::min(kNamed, missed.passedOver.size());
    for (std::size_t i = 0; i < shown; ++i) {
        if (i != 0)
            text += ", ";
        text
            += composeLine(missed.passedOver[i].clockText, shortened(missed.passedOver[i].message));
    }
    if (shown < missed.passedOver.size())
        text += " and " + std::to_string(missed.passedOver.size() - shown) + " more";
    return text;
}

} // namespace vexo
