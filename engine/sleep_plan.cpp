// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sleep_plan.h"

#include "engine/tick.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

namespace vexo {

void TickAgenda::update(const AlarmList& list, const TimeSettings& settings)
{
    if (m_known && m_keys == list.keys().generation() && m_settings == settings)
        return;
    // Every text the clock can show under these settings, asked of the index: a false yes of the
    // index only wakes the clock once for nothing.
    std::bitset<kSecondsPerDay> due;
    std::bitset<kSecondsPerDay> busy;
    // The texts go to the index a batch at a time, so that its memory reads overlap.
    constexpr int kBatch = 256;
    std::array<std::string, kBatch> texts;
    std::array<std::string_view, kBatch> keys;
    std::array<bool, kBatch> mayHold;
    for (int first = 0; first < kSecondsPerDay; first += kBatch) {
        const int count = std::min(kBatch, kSecondsPerDay - first);
        for (int i = 0; i < count; ++i) {
            const int s = first + i;
            std::string& text = texts[static_cast<std::size_t>(i)];
            text.clear();
            appendTimeText(text, s / 3600, s / 60 % 60, s % 60, settings);
            keys[static_cast<std::size_t>(i)] = text;
        }
        list.keys().mayHoldEach(std::span(keys).first(static_cast<std::size_t>(count)),
            std::span(mayHold).first(static_cast<std::size_t>(count)));
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(first + i);
            const std::string_view text = keys[static_cast<std::size_t>(i)];
            if (mayHold[static_cast<std::size_t>(i)] || dueWithoutKey(list, text))
                due.set(at);
            if (text == kMidnightText)
                busy.set(at);
        }
    }
    // The tick readies the sound for the next second of the day, midnight after 23:59:59.
    for (int s = 0; s < kSecondsPerDay; ++s) {
        const int next = s + 1 == kSecondsPerDay ? 0 : s + 1;
        if (due[static_cast<std::size_t>(s)] || due[static_cast<std::size_t>(next)])
            busy.set(static_cast<std::size_t>(s));
    }
    busy.set(0); // local midnight, whatever the clock shows then
    m_busy = busy;
    m_known = true;
    m_keys = list.keys().generation();
    m_settings = settings;
}

std::int64_t daysFromCivil(int year, int month, int day)
{
    // Howard Hinnant's algorithm: eras of 400 years, years starting in March.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

LocalTime localFromCivil(std::int64_t civil, std::int64_t epochSecond)
{
    std::int64_t days = civil / kSecondsPerDay;
    std::int64_t sod = civil % kSecondsPerDay;
    if (sod < 0) {
        sod += kSecondsPerDay;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    LocalTime t;
    t.year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    t.month = static_cast<int>(month);
    t.day = static_cast<int>(day);
    t.hour = static_cast<int>(sod / 3600);
    t.minute = static_cast<int>(sod / 60 % 60);
    t.second = static_cast<int>(sod % 60);
    t.epochMs = epochSecond * 1000;
    return t;
}

std::int64_t civilSeconds(const LocalTime& t)
{
    return daysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + t.hour * 3600 + t.minute * 60
        + t.second;
}

LocalTime Clock::at(std::int64_t epochSecond) const
{
    const LocalTime n = now();
    const std::int64_t nowSecond = floorSecond(n.epochMs);
    return localFromCivil(epochSecond + civilSeconds(n) - nowSecond, epochSecond);
}

std::int64_t offsetAt(std::int64_t t, const LocalTimeAt& localAt)
{
    return civilSeconds(localAt(t)) - t;
}

std::int64_t offsetChange(
    std::int64_t from, std::int64_t offset, std::int64_t until, const LocalTimeAt& localAt)
{
    // Offsets change hours apart at the closest, so a probe an hour is enough to find the hour,
    // and halving finds the second.
    constexpr std::int64_t kProbe = 3600;
    std::int64_t same = from;
    while (same < until) {
        const std::int64_t probe = std::min(same + kProbe, until);
        if (offsetAt(probe, localAt) != offset) {
            std::int64_t differs = probe;
            while (differs - same > 1) {
                const std::int64_t middle = same + (differs - same) / 2;
                (offsetAt(middle, localAt) == offset ? same : differs) = middle;
            }
            return differs;
        }
        same = probe;
    }
    return until + 1;
}

std::int64_t nextBusySecond(
    std::int64_t from, const TickAgenda& agenda, const LocalTimeAt& localAt, std::int64_t horizon)
{
    const std::int64_t end = from + horizon;
    std::int64_t t = from;
    while (t < end) {
        // While the offset stays, the local second of the day steps with the epoch second.
        const std::int64_t offset = offsetAt(t, localAt);
        std::int64_t candidate = t;
        std::int64_t sod = ((t + offset) % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
        while (candidate < end && !agenda.busyAt(static_cast<int>(sod))) {
            ++candidate;
            sod = sod + 1 == kSecondsPerDay ? 0 : sod + 1;
        }
        const std::int64_t change = offsetChange(t, offset, candidate, localAt);
        if (change > candidate)
            return candidate;
        t = change;
    }
    return end;
}

} // namespace vexo
