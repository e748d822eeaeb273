// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace vexo {
namespace {

    // Checks a yes-or-no frequency test at both edges of its range, one table row per frequency,
    // each row run as its own test.
    struct FrequencyCase {
        std::uint32_t hz;
        bool playable;
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // FrequencyCase; without it a failure shows raw bytes.
    void PrintTo(const FrequencyCase& c, std::ostream* os)
    {
        *os << c.hz << " Hz";
    }

    class PlayableFrequency : public testing::TestWithParam<FrequencyCase> { };

    TEST_P(PlayableFrequency, From37ToJustBelowHalfTheRate)
    {
        EXPECT_EQ(isPlayableFrequency(GetParam().hz), GetParam().playable) << GetParam().hz;
    }

    // Neighbours pin each edge: 36 fails and 37 passes, 23999 passes and 24000 fails.
    INSTANTIATE_TEST_SUITE_P(Edges, PlayableFrequency,
        testing::Values(FrequencyCase { 0, false }, FrequencyCase { 36, false },
            FrequencyCase { 37, true }, FrequencyCase { 300, true }, FrequencyCase { 2000, true },
            FrequencyCase { 23999, true }, FrequencyCase { 24000, false },
            FrequencyCase { std::numeric_limits<std::uint32_t>::max(), false }),
        [](const testing::TestParamInfo<FrequencyCase>& row) {
            // Test names allow no spaces and must be unique, so a frequency can be listed only
            // once.
            return std::to_string(row.param.hz) + "Hz";
        });

} // namespace
} // namespace vexo
