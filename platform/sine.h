// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

namespace vexo {

// The rate at which the alarm tone is made and played.
inline constexpr std::uint32_t kToneSampleRate = 48000;

// Writes a sine as signed 16-bit samples at kToneSampleRate. Each call goes on from the phase
// where the previous one stopped, also when the pitch changes, so that many short calls join
// into one tone without clicks.
class SineWriter {
public:
    // Half of full scale: loud enough to wake, with room left for the rest of the desktop's sound.
    static constexpr std::int16_t kAmplitude = 16384;

    void fill(std::uint32_t hz, std::span<std::int16_t> out);

private:
    // A whole turn is 2^32, so the phase wraps by itself and never loses precision over hours.
    std::uint32_t m_phase = 0;
};

} // namespace vexo
