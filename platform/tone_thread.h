#pragma once

#include "platform/sound_sink.h"
#include "platform/tone.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vexo {

struct ToneThreadOptions {
    using TimePoint = std::chrono::steady_clock::time_point;
    // A sink call (the connect among them) that has not returned after this long, or an output
    // that plays nothing for this long, is a server that does not answer: the ringing goes on in
    // silence.
    std::chrono::milliseconds stallLimit { 1000 };
    // How long the end of the program waits for the sound to fade out and the stream to close.
    std::chrono::milliseconds exitWait { 250 };
    // How long a stream opened ahead of a ringing is kept open for it.
    std::chrono::milliseconds readyHold { 3000 };
    // Asked from both threads.
    std::function<TimePoint()> now = [] { return std::chrono::steady_clock::now(); };
    // Told the first failure of the run, as one line without its end.
    std::function<void(const std::string&)> report;
};

// A tone generator that plays on a thread of its own into sinks made by makeSink: one sink per
// sound thread, a new thread after one was given up because its sink stalled. The sink is opened
// by prepare() or at the start of a ringing, and closed when the ringing has faded out (or when
// no ringing came), so a server that appears or comes back between two ringings is used at the
// next. The output keeps its own queue full ahead of the sound heard; a start, a stop or a new
// pitch rewrites that queue a few milliseconds after the sound heard, so it is heard at once; the
// start of a ringing readied ahead is in the queue before its moment, at the sample heard then.
std::unique_ptr<ToneGenerator> makeToneThread(
    std::function<std::unique_ptr<SoundSink>()> makeSink, ToneThreadOptions options);

} // namespace vexo
