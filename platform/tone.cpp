/*
 * Binds the tone thread to PulseAudio sinks and decides which pitches sound rather than give
 * silence.
 */
#include "platform/tone.h"

#include "files/stderr_line.h"
#include "platform/pulse_sink.h"
#include "platform/sine.h"
#include "platform/tone_thread.h"

#include <string>
#include <utility>

namespace vexo {

bool isPlayableFrequency(std::uint32_t hz)
{
    // 0 is refused, which leaves it free to mean "nothing sounded yet" in TonePlan.
    return hz >= 37 && hz < kToneSampleRate / 2;
}

std::unique_ptr<ToneGenerator> makeSystemTone(std::function<void()> underflowed)
{
    ToneThreadOptions options;
    options.report = [](const std::string& line) { stderrLine(line); };
    // Runs again for each replacement sound thread, so underflowed must stay in the closure.
    return makeToneThread(
        [underflowed = std::move(underflowed)] { return makePulseSink(underflowed); },
        std::move(options));
}

} // namespace vexo
