// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sine.h"
#include "tests/platform/wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vexo {
namespace {

    constexpr std::size_t kPerMs = kToneSampleRate / 1000;

    std::vector<std::int16_t> inOneCall(std::uint32_t hz, std::size_t samples)
    {
        std::vector<std::int16_t> out(samples);
        SineWriter().fill(hz, out);
        return out;
    }

    using test::zeroCrossings;

    // The largest step between two samples that a sine of hz can make, plus one: each sample is
    // rounded once, by at most a half.
    int maxStep(std::uint32_t hz)
    {
        return test::sineStep(hz) + 1;
    }

    TEST(SineWriter, OneMillisecondCallsJoinIntoOneTone)
    {
        SineWriter writer;
        std::vector<std::int16_t> joined;
        for (int call = 0; call < 1000; ++call) {
            std::vector<std::int16_t> piece(kPerMs);
            writer.fill(700, piece);
            joined.insert(joined.end(), piece.begin(), piece.end());
        }
        EXPECT_EQ(joined, inOneCall(700, kToneSampleRate));
    }

    TEST(SineWriter, UnevenCallsJoinToo)
    {
        SineWriter writer;
        std::vector<std::int16_t> joined;
        for (std::size_t length : { 1, 7, 0, 48, 1000, 3, 4741 }) {
            std::vector<std::int16_t> piece(length);
            writer.fill(1234, piece);
            joined.insert(joined.end(), piece.begin(), piece.end());
        }
        EXPECT_EQ(joined, inOneCall(1234, joined.size()));
    }

    TEST(SineWriter, PitchChangesWithoutAJump)
    {
        SineWriter writer;
        std::vector<std::int16_t> joined;
        // 150 Hz, then 1500 Hz as the user types a 0, then down to 300: 7 ms each, in 1 ms calls.
        for (const std::uint32_t hz : { 150u, 1500u, 300u, 2000u, 37u }) {
            for (int call = 0; call < 7; ++call) {
                std::vector<std::int16_t> piece(kPerMs);
                writer.fill(hz, piece);
                joined.insert(joined.end(), piece.begin(), piece.end());
            }
        }
        const int limit = maxStep(2000);
        for (std::size_t i = 1; i < joined.size(); ++i)
            ASSERT_LE(std::abs(joined[i] - joined[i - 1]), limit) << "at sample " << i;
    }

    TEST(SineWriter, StartsAtARisingZeroCrossing)
    {
        const auto piece = inOneCall(700, 10);
        EXPECT_EQ(piece[0], 0);
        EXPECT_GT(piece[1], 0);
    }

    class SinePitch : public testing::TestWithParam<std::uint32_t> { };

    TEST_P(SinePitch, CrossesZeroTwicePerCycle)
    {
        const std::uint32_t hz = GetParam();
        const auto second = inOneCall(hz, kToneSampleRate);
        EXPECT_NEAR(zeroCrossings(second), 2 * static_cast<int>(hz), 2);
    }

    TEST_P(SinePitch, StaysWithinItsAmplitudeAndReachesIt)
    {
        const auto second = inOneCall(GetParam(), kToneSampleRate);
        const auto [low, high] = std::minmax_element(second.begin(), second.end());
        EXPECT_GE(*low, -SineWriter::kAmplitude);
        EXPECT_LE(*high, SineWriter::kAmplitude);
        // Every pitch up to a quarter of the rate lands within a few percent of the peak.
        EXPECT_GT(*high, SineWriter::kAmplitude * 9 / 10);
        EXPECT_LT(*low, -SineWriter::kAmplitude * 9 / 10);
    }

    INSTANTIATE_TEST_SUITE_P(
        Pitches, SinePitch, testing::Values(37u, 300u, 440u, 700u, 2000u, 11025u));

} // namespace
} // namespace vexo
