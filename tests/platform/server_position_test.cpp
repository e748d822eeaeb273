// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/server_position.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <vector>

namespace vexo {
namespace {

    using std::chrono::microseconds;

    // 48 samples a millisecond.
    constexpr std::uint64_t kPerMs = 48;

    struct Answer {
        std::uint64_t taken;
        std::int64_t atUs;
        std::int64_t transportUs = 0;
        bool playing = true;
    };

    struct PositionCase {
        const char* name;
        std::vector<Answer> answers;
        std::int64_t nowUs;
        std::uint64_t want;
    };

    void PrintTo(const PositionCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class Replaceable : public testing::TestWithParam<PositionCase> { };

    TEST_P(Replaceable, IsAsFarAsTheServerCanHaveGot)
    {
        const ServerPosition::TimePoint start { std::chrono::hours(1) };
        ServerPosition position;
        for (const Answer& answer : GetParam().answers)
            position.answered(answer.taken, answer.playing, start + microseconds(answer.atUs),
                microseconds(answer.transportUs));
        EXPECT_EQ(position.replaceable(start + microseconds(GetParam().nowUs)), GetParam().want);
    }

    INSTANTIATE_TEST_SUITE_P(Answers, Replaceable,
        testing::Values(PositionCase { "JustAnswered", { { 1000, 0 } }, 0, 1000 },
            PositionCase { "CarriedForwardAtTheRate", { { 1000, 0 } }, 10'000, 1000 + 10 * kPerMs },
            // The write that follows reaches the server a transport later.
            PositionCase {
                "AndATransportOn", { { 1000, 0, 500 } }, 10'000, 1000 + 10 * kPerMs + 24 },
            // The slowest question of those kept, here the first, says how long a write takes.
            PositionCase { "TheSlowestTransportKept", { { 900, 0, 3000 }, { 1240, 5000, 100 } },
                5000, 1240 + 3 * kPerMs },
            // The server took a block just before the first answer and held still since: the
            // latest answer alone would be a block behind when it takes the next.
            PositionCase {
                "TheTopOfABlockSeenEarlier", { { 1256, 0 }, { 1256, 4000 } }, 5000, 1256 + 240 },
            PositionCase {
                "ALaterAnswerAheadOfTheEarlier", { { 1000, 0 }, { 1600, 5000 } }, 5000, 1600 },
            // A server that fell 20 ms behind is believed once the answers from before are a
            // second old.
            PositionCase { "AnswersOlderThanASecondAreForgotten",
                { { 10'000, 0 }, { 10'000 + 1001 * kPerMs - 20 * kPerMs, 1'001'000 } }, 1'001'000,
                10'000 + 1001 * kPerMs - 20 * kPerMs },
            PositionCase { "AnswersWithinASecondAreKept",
                { { 10'000, 0 }, { 10'000 + 999 * kPerMs - 20 * kPerMs, 999'000 } }, 999'000,
                10'000 + 999 * kPerMs },
            // A server that takes nothing from the stream yet (its sink still plays what it made
            // before) holds still; once it takes samples, the answers from before say nothing of
            // its blocks. One that stopped taking them holds still since.
            PositionCase { "NotYetPlaying", { { 0, 0, 0, false }, { 0, 300'000, 0, false } },
                301'000, kPerMs },
            PositionCase { "PlayingSinceTheLatestAnswer", { { 0, 0, 0, false }, { 480, 310'000 } },
                320'000, 480 + 10 * kPerMs },
            PositionCase { "StoppedSinceTheLatestAnswer",
                { { 1000, 0 }, { 1000, 100'000, 0, false } }, 101'000, 1000 + kPerMs },
            // A sample the server may have begun to take counts as taken.
            PositionCase { "PartSamplesRoundUp", { { 0, 0 } }, 10, 1 },
            // An answer stamped a little after now (two clocks put side by side) is not carried
            // backwards.
            PositionCase { "AnAnswerFromTheFuture", { { 1000, 5000 } }, 4000, 1000 }),
        [](const testing::TestParamInfo<PositionCase>& row) {
            return std::string(row.param.name);
        });

    struct HeardCase {
        const char* name;
        std::vector<Answer> answers;
        std::int64_t sinkDelayUs;
        std::int64_t nowUs;
        std::uint64_t wantHeard;
        std::uint64_t wantReplaceable;
    };

    void PrintTo(const HeardCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class Heard : public testing::TestWithParam<HeardCase> { };

    // The sound heard follows the server's own answers: carried forward only while it plays, less
    // what its sink holds; and nothing is carried far past the latest answer of a server that has
    // stopped answering.
    TEST_P(Heard, FollowsTheServersAnswers)
    {
        const ServerPosition::TimePoint start { std::chrono::hours(1) };
        ServerPosition position;
        for (const Answer& answer : GetParam().answers)
            position.answered(answer.taken, answer.playing, start + microseconds(answer.atUs),
                microseconds(answer.transportUs), microseconds(GetParam().sinkDelayUs));
        const auto now = start + microseconds(GetParam().nowUs);
        EXPECT_EQ(position.heard(now), GetParam().wantHeard);
        EXPECT_EQ(position.replaceable(now), GetParam().wantReplaceable);
    }

    INSTANTIATE_TEST_SUITE_P(Answers, Heard,
        testing::Values(
            // An idle sink that has not begun to take the stream: still at 0 a second later.
            HeardCase {
                "NotPlayingHoldsStill", { { 0, 0, 0, false } }, 0, 1'000'000, 0, 250 * kPerMs },
            HeardCase { "PlayingCarriesForward", { { 4800, 0 } }, 0, 20'000, 4800 + 20 * kPerMs,
                4800 + 20 * kPerMs },
            HeardCase { "LessWhatTheSinkHolds", { { 4800, 0 } }, 6000, 0, 4800 - 6 * kPerMs, 4800 },
            // A server stopped right after its answer: not taken to have played on for ever.
            HeardCase { "NotCarriedPastTheLimit", { { 4800, 0 } }, 0, 5'000'000,
                4800 + 250 * kPerMs, 4800 + 250 * kPerMs }),
        [](const testing::TestParamInfo<HeardCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace vexo
