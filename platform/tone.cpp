// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tone.h"

#include "files/stderr_line.h"
#include "platform/alsa_sink.h"
#include "platform/pulse_sink.h"
#include "platform/sine.h"
#include "platform/tone_thread.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace vexo {

namespace {
    // ALSA is played only where no PulseAudio server answers, and the hook of ALSA's Debian
    // configuration that routes its default device to PulseAudio connects without keeping the
    // library from starting a server of its own (where the user's client.conf allows it). This
    // variable is how a PulseAudio server keeps its own ALSA devices off that hook; it keeps ours
    // off it too. Set before main, while the process has a single thread: changing the
    // environment beside threads that read it (Qt's do) can crash them.
    [[maybe_unused]] const bool kAlsaHookOff
        = [] { return ::setenv("PULSE_INTERNAL", "1", 0) == 0; }();
}

bool isPlayableFrequency(std::uint32_t hz)
{
    // 0 is refused, which leaves it free to mean "nothing sounded yet" in TonePlan.
    return hz >= 37 && hz < kToneSampleRate / 2;
}

std::unique_ptr<ToneGenerator> makeSystemTone(std::function<void()> underflowed,
    std::function<void(std::chrono::steady_clock::time_point)> played)
{
    ToneThreadOptions options;
    options.report = [](const std::string& line) { stderrLine(line); };
    options.tonePlayed = std::move(played);
    std::vector<SinkMaker> outputs {
        [underflowed] { return makePulseSink(underflowed); },
        [underflowed] { return makeAlsaSink(underflowed); },
    };
    return makeToneThread(std::move(outputs), std::move(options));
}

} // namespace vexo
