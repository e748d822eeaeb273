// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ringing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vexo {
namespace {

    // More passes than any test needs: a loop that does not end when the flag falls fails here in
    // a second instead of hanging the suite.
    constexpr std::size_t kPassLimit = 200'000;

    // The window around the loop: the module state it reads, the tones it asked for, and a script
    // of what the event handling does on each pass.
    struct FakeWindow {
        bool alarmOn = true;
        std::int32_t beepTone = 700;
        std::vector<std::uint32_t> tones;
        std::vector<std::string> calls;
        int alarmOnReads = 0;
        int beepToneReads = 0;
        std::function<void(int pass)> onEvents;
        int pass = 0;

        RingingLoop::Hooks hooks()
        {
            return RingingLoop::Hooks {
                .alarmOn =
                    [this] {
                        ++alarmOnReads;
                        calls.push_back("alarmOn");
                        return alarmOn;
                    },
                .beepTone =
                    [this] {
                        ++beepToneReads;
                        calls.push_back("beepTone");
                        return beepTone;
                    },
                .play =
                    [this](std::uint32_t hz) {
                        calls.push_back("play");
                        tones.push_back(hz);
                        if (tones.size() > kPassLimit)
                            throw std::runtime_error("the ringing loop does not end");
                    },
                .processEvents =
                    [this] {
                        calls.push_back("processEvents");
                        if (static_cast<std::size_t>(++pass) > kPassLimit)
                            throw std::runtime_error("the ringing loop does not end");
                        if (onEvents)
                            onEvents(pass);
                    },
            };
        }
    };

    TEST(RingingLoop, DoesNothingWhileTheAlarmIsOff)
    {
        RingingLoop loop;
        FakeWindow window;
        window.alarmOn = false;
        EXPECT_EQ(loop.run(window.hooks()), 0U);
        EXPECT_EQ(window.calls, std::vector<std::string> { "alarmOn" });
        EXPECT_FALSE(loop.active());
    }

    TEST(RingingLoop, OnePassIsToneThenEvents)
    {
        RingingLoop loop;
        FakeWindow window;
        window.onEvents = [&](int pass) {
            if (pass == 2)
                window.alarmOn = false; // the click on the icon
        };
        EXPECT_EQ(loop.run(window.hooks()), 2U);
        EXPECT_EQ(window.calls,
            (std::vector<std::string> { "alarmOn", "beepTone", "play", "processEvents", "alarmOn",
                "beepTone", "play", "processEvents", "alarmOn" }));
        EXPECT_EQ(window.tones, (std::vector<std::uint32_t> { 700, 700 }));
        EXPECT_FALSE(loop.active());
    }

    TEST(RingingLoop, IsActiveOnlyWhileItRuns)
    {
        RingingLoop loop;
        FakeWindow window;
        std::vector<bool> seen;
        window.onEvents = [&](int pass) {
            seen.push_back(loop.active());
            window.alarmOn = pass < 3;
        };
        EXPECT_FALSE(loop.active());
        EXPECT_EQ(loop.run(window.hooks()), 3U);
        EXPECT_EQ(seen, (std::vector<bool> { true, true, true }));
        EXPECT_FALSE(loop.active());
    }

    // A tick that arrives during the ringing calls Alarm again: that call returns at once.
    TEST(RingingLoop, NestedRunReturnsAtOnce)
    {
        RingingLoop loop;
        FakeWindow window;
        FakeWindow nested;
        std::vector<std::uint64_t> nestedPasses;
        window.onEvents = [&](int pass) {
            nestedPasses.push_back(loop.run(nested.hooks()));
            if (pass == 3)
                window.alarmOn = false;
        };
        EXPECT_EQ(loop.run(window.hooks()), 3U);
        EXPECT_EQ(nestedPasses, (std::vector<std::uint64_t> { 0, 0, 0 }));
        EXPECT_TRUE(nested.calls.empty()); // not even the alarm flag was asked
        EXPECT_FALSE(loop.active());
        // Once the loop has ended, the next alarm rings again.
        window.alarmOn = true;
        window.onEvents = [&](int) { window.alarmOn = false; };
        EXPECT_EQ(loop.run(window.hooks()), 1U);
    }

    // The flag is tested at the top of each pass only: an acknowledgement and a new match in the
    // same event handling leave it ringing.
    TEST(RingingLoop, AlarmFlagIsTestedOnlyAtTheTop)
    {
        RingingLoop loop;
        FakeWindow window;
        window.onEvents = [&](int pass) {
            window.alarmOn = false; // click on the icon
            if (pass == 1)
                window.alarmOn = true; // a tick matched again in the same handling
        };
        EXPECT_EQ(loop.run(window.hooks()), 2U);
        EXPECT_EQ(window.alarmOnReads, 3);
        EXPECT_EQ(window.beepToneReads, 2);
    }

    TEST(RingingLoop, ToneChangesTakeEffectOnTheNextPass)
    {
        RingingLoop loop;
        FakeWindow window;
        window.beepTone = 150;
        window.onEvents = [&](int pass) {
            switch (pass) {
            case 1:
                window.beepTone = 1500; // a 0 typed behind 150
                break;
            case 2:
                window.beepTone = 300; // the field cleared: it reads as its minimum
                break;
            case 3:
                window.beepTone = 2500; // typed beyond the limit: sounds as typed
                break;
            default:
                window.alarmOn = false;
            }
        };
        EXPECT_EQ(loop.run(window.hooks()), 4U);
        EXPECT_EQ(window.tones, (std::vector<std::uint32_t> { 150, 1500, 300, 2500 }));
    }

    TEST(RingingLoop, NegativeTonesPassAsTheir32BitPattern)
    {
        RingingLoop loop;
        FakeWindow window;
        window.beepTone = -1;
        window.onEvents = [&](int pass) {
            window.beepTone = -700;
            window.alarmOn = pass < 2;
        };
        EXPECT_EQ(loop.run(window.hooks()), 2U);
        EXPECT_EQ(window.tones, (std::vector<std::uint32_t> { 0xFFFFFFFFU, 0xFFFFFD44U }));
    }

    TEST(RingingLoop, FlagFallsWhenAHookThrows)
    {
        RingingLoop loop;
        FakeWindow window;
        window.onEvents = [](int) { throw std::runtime_error("handler failed"); };
        EXPECT_THROW(loop.run(window.hooks()), std::runtime_error);
        EXPECT_FALSE(loop.active());
        window.onEvents = [&](int) { window.alarmOn = false; };
        EXPECT_EQ(loop.run(window.hooks()), 1U);
    }

    TEST(RingingLoop, ManyPassesWithoutWaiting)
    {
        RingingLoop loop;
        FakeWindow window;
        window.onEvents = [&](int pass) { window.alarmOn = pass < 100000; };
        EXPECT_EQ(loop.run(window.hooks()), 100000U);
        EXPECT_EQ(window.tones.size(), 100000U);
    }

} // namespace
} // namespace vexo
