// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace vexo {

// The alarm's tone. Both calls return at once, whatever the sound output is doing: the window's
// thread never waits on an audio server.
class ToneGenerator {
public:
    virtual ~ToneGenerator() = default;
    // Sounds hz from now on, until the next call; a frequency it cannot produce gives silence.
    virtual void play(std::uint32_t hz) = 0;
    // The ringing has stopped: silence follows within a few milliseconds.
    virtual void stop() = 0;
    // A ringing at hz is due `in` from now (well within a second or two): get the output ready,
    // and have its tone begin at that moment, written into the output's queue ahead of time, so
    // that the start races nothing. The play() that follows is that ringing. unprepare() keeps
    // it from sounding; a ringing already on is not touched.
    virtual void prepare(std::uint32_t hz, std::chrono::milliseconds in) = 0;
    // The ringing readied is not due after all: nothing of it sounds, or what has begun fades
    // out at once.
    virtual void unprepare() = 0;
};

// 37 Hz up to just below half the sample rate.
bool isPlayableFrequency(std::uint32_t hz);

// PulseAudio (or PipeWire through pipewire-pulse) on a sound thread of its own, connected afresh
// at each ringing; ALSA's default device where no PulseAudio server answers. A server that stalls
// keeps its stream, which plays on when it goes on; one that fails or goes away is connected to
// again, at least once a second, until the ringing stops. One line on stderr says when a ringing
// cannot be heard and why, one more when it is heard again. underflowed, when given, is called on
// the sound thread each time the output ran out of samples to play; played, when given, when the
// output has played the first sample of a ringing's tone, by its own count.
std::unique_ptr<ToneGenerator> makeSystemTone(std::function<void()> underflowed = {},
    std::function<void(std::chrono::steady_clock::time_point)> played = {});

} // namespace vexo
