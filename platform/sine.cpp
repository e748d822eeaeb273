// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sine.h"

#include <cmath>
#include <numbers>

namespace vexo {

void SineWriter::fill(std::uint32_t hz, std::span<std::int16_t> out)
{
    // The phase step of one sample, rounded to the nearest 2^-32 of a turn: the pitch is exact to
    // a few millionths of a hertz, and the same step is used whatever the length of the call.
    const auto step = static_cast<std::uint32_t>(
        ((static_cast<std::uint64_t>(hz) << 32) + kToneSampleRate / 2) / kToneSampleRate);
    constexpr double radiansPerUnit = 2.0 * std::numbers::pi / 4294967296.0;
    for (auto& sample : out) {
        sample = static_cast<std::int16_t>(
            std::lround(kAmplitude * std::sin(m_phase * radiansPerUnit)));
        m_phase += step;
    }
}

} // namespace vexo
