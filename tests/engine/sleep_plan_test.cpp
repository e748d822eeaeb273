// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The minimised window sleeps until the next busy second of nextBusySecond(); the shown window
// ticks every second. Driven side by side over the same clock, both must do the same things at
// the same seconds: ring the same alarms, ready the sound, move the calendar.
#include "engine/sleep_plan.h"

#include "engine/tick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vexo {
namespace {

    // A time zone: a standard offset and the moments from which another offset holds.
    struct Zone {
        const char* name;
        std::int64_t offset;
        std::vector<std::pair<std::int64_t, std::int64_t>> changes; // (epoch second, offset)

        std::int64_t offsetAt(std::int64_t t) const
        {
            std::int64_t result = offset;
            for (const auto& [from, to] : changes)
                if (t >= from)
                    result = to;
            return result;
        }
        LocalTime at(std::int64_t t) const { return localFromCivil(t + offsetAt(t), t); }
    };

    // Changes of offset in 2028 like those of summer time in Europe and in the US.
    constexpr std::int64_t kEuSpring = 1'837'818'000; // 2027-03-28 01:00 UTC
    constexpr std::int64_t kEuAutumn = 1'856'566'800; // 2027-10-31 01:00 UTC
    constexpr std::int64_t kUsSpring = 1'836'626'400; // 2027-03-14 07:00 UTC
    constexpr std::int64_t kUsAutumn = 1'857'193'200; // 2027-11-07 06:00 UTC

    const std::vector<Zone>& zones()
    {
        static const std::vector<Zone> all {
            { "Berlin", 3600, { { kEuSpring, 7200 }, { kEuAutumn, 3600 } } },
            { "New York", -5 * 3600, { { kUsSpring, -4 * 3600 }, { kUsAutumn, -5 * 3600 } } },
            { "Kolkata", 5 * 3600 + 1800, {} },
            // A zone whose clocks skip from 0:00 to 1:00 and later go back from 1:00 to 0:00.
            { "Midnight", -3 * 3600,
                { { kEuSpring + 2 * 3600, -2 * 3600 }, { kEuAutumn + 4 * 3600, -3 * 3600 } } },
        };
        return all;
    }

    std::vector<TimeSettings> settingsKinds()
    {
        TimeSettings h24;
        h24.hour24 = true;
        TimeSettings h24zero = h24;
        h24zero.leadingZero = true;
        TimeSettings h12;
        h12.am = "AM";
        h12.pm = "PM";
        TimeSettings h12before = h12;
        h12before.designatorBefore = true;
        h12before.leadingZero = true;
        TimeSettings dots = h24;
        dots.separator = ".";
        return { h24, h24zero, h12, h12before, dots };
    }

    struct Event {
        std::int64_t second;
        std::string what;
        friend bool operator==(const Event&, const Event&) = default;
    };

    // Printed when the two ways differ.
    [[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Event& e)
    {
        return out << e.second << " " << e.what;
    }

    // The rule itself, row by row, without the index: title row, then the entries or the blank row.
    std::optional<std::string> ruleScan(const AlarmList& list, std::string_view text)
    {
        std::optional<std::string> message;
        if (text == "Time")
            message = "Message";
        if (list.empty() && text.empty())
            message = "";
        list.forEachLine([&](std::size_t, std::string_view line) {
            if (lineKey(line) == text)
                message = std::string(lineMessage(line));
        });
        return message;
    }

    // What one tick at epoch second t does, as the window's tick does it.
    void tick(std::int64_t t, const Zone& zone, const TimeSettings& settings, const AlarmList& list,
        std::vector<Event>& events)
    {
        const LocalTime now = zone.at(t);
        const std::string text = timeText(now.hour, now.minute, now.second, settings);
        if (text == kMidnightText)
            events.push_back({ t, "calendar " + std::to_string(now.day) });
        const int next = (now.hour * 3600 + now.minute * 60 + now.second + 1) % kSecondsPerDay;
        if (ruleScan(list, timeText(next / 3600, next / 60 % 60, next % 60, settings)))
            events.push_back({ t, "ready" });
        if (const auto message = ruleScan(list, text))
            events.push_back({ t, "ring " + *message });
    }

    // A stretch of the clock path: from the second after `start`, `length` seconds of steady
    // clock, in one zone, under one set of regional settings.
    struct Stretch {
        std::int64_t start;
        std::int64_t length;
        std::size_t zone;
        std::size_t settings;
    };

    struct SideBySide {
        std::vector<Event> everySecond;
        std::vector<Event> asleep;
        int wakes = 0;
    };

    // Both ways over the path; changeList(i) changes the list before stretch i.
    template <typename ChangeList>
    SideBySide runBoth(const std::vector<Stretch>& path, AlarmList& list, ChangeList&& changeList)
    {
        SideBySide run;
        TickAgenda agenda;
        const auto all = settingsKinds();
        for (std::size_t i = 0; i < path.size(); ++i) {
            changeList(i, list);
            const Stretch& s = path[i];
            const Zone& zone = zones()[s.zone];
            const TimeSettings& settings = all[s.settings];
            const std::int64_t last = s.start + s.length;
            for (std::int64_t t = s.start + 1; t <= last; ++t)
                tick(t, zone, settings, list, run.everySecond);
            // A clock set, a zone change, a locale change or a list change wakes the sleeper,
            // which plans again from the second the clock shows next.
            agenda.update(list, settings);
            const LocalTimeAt localAt = [&zone](std::int64_t t) { return zone.at(t); };
            for (std::int64_t t = s.start + 1;;) {
                const std::int64_t wake = nextBusySecond(t, agenda, localAt);
                if (wake > last)
                    break;
                ++run.wakes;
                tick(wake, zone, settings, list, run.asleep);
                t = wake + 1;
            }
        }
        return run;
    }

    // A key for the local time of t in the given zone and settings.
    std::string keyAt(std::int64_t t, const Zone& zone, const TimeSettings& settings)
    {
        const LocalTime l = zone.at(t);
        return timeText(l.hour, l.minute, l.second, settings);
    }

    TEST(SleepPlan, RingsWhatTheSecondBySecondTickRings)
    {
        const auto all = settingsKinds();
        // Moments worth starting near: the zones' changes and the local midnights around them.
        std::vector<std::int64_t> landmarks { kEuSpring, kEuAutumn, kUsSpring, kUsAutumn,
            kEuSpring + 2 * 3600, kEuAutumn + 4 * 3600 };
        for (const Zone& zone : zones())
            for (const std::int64_t t :
                { kEuSpring, kEuAutumn, kUsAutumn, std::int64_t { 1'830'000'000 } })
                landmarks.push_back(t - zone.offsetAt(t) - (t + zone.offsetAt(t)) % kSecondsPerDay);
        std::mt19937_64 random(2222);
        const auto pick = [&](auto n) { return static_cast<decltype(n)>(random() % n); };
        int rings = 0;
        int wakes = 0;
        int everySecond = 0;
        for (int round = 0; round < 24; ++round) {
            std::int64_t now = landmarks[pick(landmarks.size())] - pick(std::int64_t { 7200 });
            std::size_t zone = pick(zones().size());
            std::size_t settings = pick(all.size());
            std::vector<Stretch> path;
            for (int i = 0, n = 4 + pick(8); i < n; ++i) {
                const std::int64_t length = 1 + pick(i % 3 == 0 ? std::int64_t { 3000 } : 400);
                path.push_back({ now, length, zone, settings });
                now += length;
                switch (pick(7)) {
                case 0:
                    now += 1 + pick(std::int64_t { 120 });
                    break; // set forward
                case 1:
                    now -= 1 + pick(std::int64_t { 120 });
                    break; // set back
                case 2:
                    now = landmarks[pick(landmarks.size())] - pick(std::int64_t { 300 });
                    break;
                case 3:
                    zone = pick(zones().size());
                    break;
                case 4:
                    settings = pick(all.size());
                    break;
                default:
                    break; // a list change only
                }
            }
            // Alarms at seconds the path goes through, keyed under any of the settings, and
            // lines that never ring or ring under no clock: no key, empty key, the title's.
            AlarmList list;
            const auto keyOnPath = [&] {
                // Mostly as that stretch's clock shows it, else as another clock would.
                const Stretch& s = path[pick(path.size())];
                const bool own = pick(4) != 0;
                return keyAt(s.start + 1 + pick(s.length + 5),
                    zones()[own ? s.zone : pick(zones().size())],
                    all[own ? s.settings : pick(all.size())]);
            };
            for (int i = 0, n = 1 + pick(40); i < n; ++i)
                list.append(composeLine(keyOnPath(), i % 9 == 0 ? "" : "m" + std::to_string(i)));
            for (const char* odd : { "abc", "", "=x", "Time=title", "7:30:00 =x" })
                if (pick(3) == 0)
                    list.append(odd);
            const SideBySide run = runBoth(path, list, [&](std::size_t i, AlarmList& l) {
                if (i == 0 || pick(3) != 0)
                    return;
                if (pick(2) == 0 && !l.empty())
                    l.remove(pick(l.size()));
                else
                    l.append(composeLine(keyOnPath(), "added " + std::to_string(i)));
            });
            ASSERT_EQ(run.asleep, run.everySecond) << "round " << round;
            for (const Event& e : run.everySecond)
                rings += e.what.starts_with("ring") ? 1 : 0;
            wakes += run.wakes;
            for (const Stretch& s : path)
                everySecond += static_cast<int>(s.length);
        }
        // The paths did ring, and the sleeper slept through most seconds.
        EXPECT_GT(rings, 100);
        EXPECT_LT(wakes * 10, everySecond);
    }

    // Summer time: an alarm in the hour the clock skips never rings; one in the hour it repeats
    // rings twice, also when the plan was made before the change.
    TEST(SleepPlan, FollowsDaylightSavingBothWays)
    {
        const Zone& berlin = zones()[0];
        TimeSettings h24;
        h24.hour24 = true;
        AlarmList list { "2:30:00=skipped or twice", "4:00:00=after" };
        for (const auto& [change, rings] :
            { std::pair { kEuSpring, 1 }, std::pair { kEuAutumn, 3 } }) {
            const std::vector<Stretch> path { { change - 5 * 3600, 10 * 3600, 0, 0 } };
            const SideBySide run = runBoth(path, list, [](std::size_t, AlarmList&) {});
            EXPECT_EQ(run.asleep, run.everySecond);
            int rung = 0;
            for (const Event& e : run.asleep)
                rung += e.what.starts_with("ring") ? 1 : 0;
            EXPECT_EQ(rung, rings) << keyAt(change, berlin, h24);
        }
    }

    // Asleep with nothing to ring, the plan names only midnight.
    TEST(SleepPlan, NamesMidnightWhenNoAlarmIsDue)
    {
        const Zone& kolkata = zones()[2];
        TickAgenda agenda;
        TimeSettings h24;
        h24.hour24 = true;
        agenda.update(AlarmList { "abc", "8:00:00 AM=x" }, h24);
        const std::int64_t noon
            = 1'830'000'000 - 1'830'000'000 % kSecondsPerDay - kolkata.offset + 12 * 3600;
        const std::int64_t midnight = noon + 12 * 3600;
        EXPECT_EQ(
            nextBusySecond(noon, agenda, [&](std::int64_t t) { return kolkata.at(t); }), midnight);
        agenda.update(AlarmList { "abc", "13:00:00=x" }, h24);
        EXPECT_EQ(nextBusySecond(noon, agenda, [&](std::int64_t t) { return kolkata.at(t); }),
            noon + 3600 - 1)
            << "a second early, to ready the sound";
    }

    TEST(CivilTime, RoundTrips)
    {
        for (const std::int64_t t :
            std::vector<std::int64_t> { 0, 951'782'400, 1'830'000'000, -86'401, 4'102'444'800 }) {
            const LocalTime l = localFromCivil(t, t);
            EXPECT_EQ(civilSeconds(l), t);
        }
        EXPECT_EQ(daysFromCivil(2000, 2, 29), 11016);
        const LocalTime leap = localFromCivil(11016LL * 86400 + 3661, 0);
        EXPECT_EQ(std::vector<int>(
                      { leap.year, leap.month, leap.day, leap.hour, leap.minute, leap.second }),
            std::vector<int>({ 2000, 2, 29, 1, 1, 1 }));
    }

} // namespace
} // namespace vexo
