// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sine.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

namespace vexo::test {

// How often a wave rises or falls through zero; samples that are exactly zero are passed over.
inline int zeroCrossings(std::span<const std::int16_t> samples)
{
    int crossings = 0;
    int sign = 0;
    for (const auto s : samples) {
        const int now = (s > 0) - (s < 0);
        if (now != 0 && sign != 0 && now != sign)
            ++crossings;
        if (now != 0)
            sign = now;
    }
    return crossings;
}

// The largest step between two samples that a sine of hz at SineWriter's amplitude makes, before
// its samples are rounded to integers; each caller adds what its roundings may add.
inline int sineStep(std::uint32_t hz)
{
    return static_cast<int>(
        std::ceil(2 * std::numbers::pi * hz * SineWriter::kAmplitude / kToneSampleRate));
}

} // namespace vexo::test
