// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/catch_up.h"

#include "engine/tick.h"
#include "engine/utf8.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vexo {

namespace {

    // Every local second of the day shows at least once in this many seconds of the UTC clock,
    // even when an offset change skips an hour or two of them.
    constexpr std::int64_t kWholeDay = kSecondsPerDay + 2 * 3600;
    // How much of each message the stderr line names.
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

    constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // At most kMessageBytes of text, never ending inside a character.
    std::string shortened(std::string_view text)
    {
        std::size_t end = 0;
        while (end < text.size()) {
            char32_t codePoint = 0;
            const std::size_t length
                = std::max<std::size_t>(1, decodeUtf8(text.substr(end), codePoint));
            if (end + length > kMessageBytes) {
                std::string cut(text.substr(0, end));
                cut.append("...");
                return cut;
            }
            end += length;
        }
        return std::string(text);
    }

    void appendPart(std::string& out, std::int64_t n, const char* unit)
    {
        out.append(std::to_string(n));
        out.push_back(' ');
        out.append(unit);
    }

    // The larger unit, and the smaller one unless it is 0.
    std::string duration(std::int64_t seconds)
    {
        std::string text;
        const auto two = [&](std::int64_t big, const char* bigUnit, std::int64_t small,
                             const char* smallUnit) {
            appendPart(text, big, bigUnit);
            if (small != 0) {
                text.push_back(' ');
                appendPart(text, small, smallUnit);
            }
        };
        if (seconds >= 3600)
            two(seconds / 3600, "h", seconds / 60 % 60, "min");
        else if (seconds >= 60)
            two(seconds / 60, "min", seconds % 60, "s");
        else
            appendPart(text, seconds, "s");
        return text;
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
    // The texts of the missed seconds that may be a key, in the order of their seconds; the index
    // answers for most seconds without reading a line.
    std::vector<std::string> due;
    std::string text;
    forEachLocalSecond(first, now - 1, localAt, [&](const LocalTime& local) {
        text.clear();
        appendTimeText(text, local.hour, local.minute, local.second, settings);
        if (text == kMidnightText)
            missed.midnight = local;
        if (alarmMayBeDue(list, text))
            due.push_back(text);
    });
    if (due.empty())
        return missed;
    // The last line holding each of them: one pass over the lines for all of them, rather than
    // a pass for each of up to a day of seconds.
    std::unordered_map<std::string_view, std::size_t> lastLine;
    lastLine.reserve(due.size());
    for (const std::string& t : due)
        lastLine.emplace(t, kNone);
    list.forEachLine([&](std::size_t index, std::string_view line) {
        if (const auto found = lastLine.find(lineKey(line)); found != lastLine.end())
            found->second = index;
    });
    // Whether a tick on a second with this text would ring, and what: the last line's message,
    // or the title row's (a text no clock shows, but the rule compares it).
    const auto rings
        = [&](std::string_view t) { return lastLine.at(t) != kNone || dueWithoutKey(list, t); };
    const auto message = [&](std::string_view t) {
        const std::size_t index = lastLine.at(t);
        return index != kNone && !dueWithoutKey(list, t)
            ? std::string(lineMessage(list.line(index)))
            : scanAlarms(list, t).value_or("");
    };
    if (catchUp) {
        const auto latest = std::find_if(due.rbegin(), due.rend(), rings);
        if (latest != due.rend())
            missed.ring = message(*latest);
        return missed;
    }
    std::unordered_set<std::string_view> named;
    for (const std::string& t : due) {
        if (!rings(t) || !named.insert(t).second)
            continue;
        // Only the messages that the line names are read.
        if (++missed.passedOverCount <= kPassedNamed)
            missed.passedOver.push_back({ t, message(t) });
    }
    return missed;
}

std::string passedOverText(const MissedSeconds& missed)
{
    std::string text = "the clock went on ";
    text.append(duration(missed.gap));
    text.append(" without a tick (a suspend, a stall or the clock set forward); more than ");
    text.append(duration(kCatchUpSeconds));
    text.append(" late, these alarms did not ring: ");
    const std::size_t shown = std::min(kPassedNamed, missed.passedOver.size());
    for (std::size_t i = 0; i < shown; ++i) {
        if (i != 0)
            text.append(", ");
        text.append(
            composeLine(missed.passedOver[i].clockText, shortened(missed.passedOver[i].message)));
    }
    if (shown < missed.passedOverCount) {
        text.append(" and ");
        text.append(std::to_string(missed.passedOverCount - shown));
        text.append(" more");
    }
    return text;
}

} // namespace vexo
