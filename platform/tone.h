#pragma once

#include <cstdint>
#include <memory>

namespace vexo {

class ToneGenerator {
public:
    virtual ~ToneGenerator() = default;
    // Plays hz for ms and returns when it has been played; a frequency it cannot produce gives
    // no sound and returns at once.
    virtual void play(std::uint32_t hz, std::uint32_t ms) = 0;
    // The ringing has stopped: drop whatever is still buffered so that silence follows at once.
    virtual void stop() = 0;
};

// 37 Hz up to just below half the sample rate.
bool isPlayableFrequency(std::uint32_t hz);

// PulseAudio, connected at the first tone; without a server, a silent generator that waits the
// duration and says once on stderr that alarms will be silent.
std::unique_ptr<ToneGenerator> makeSystemTone();

// A generator that makes no sound and only waits the duration.
std::unique_ptr<ToneGenerator> makeSilentTone();

} // namespace vexo
