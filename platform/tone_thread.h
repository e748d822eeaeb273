#pragma once

#include "platform/tone.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace vexo {

// Where the sound thread's samples go: a stream to the audio server, or a fake in tests. Every
// call may block for as long as the server takes (one that is stopped takes for ever); only the
// sound thread makes them.
class SoundSink {
public:
    virtual ~SoundSink() = default;
    // Connects; false with the reason when there is no output.
    virtual bool open(std::string& error) = 0;
    // Queues the samples, waiting while the output's queue is full; false with the reason when
    // the output is lost.
    virtual bool write(std::span<const std::int16_t> samples, std::string& error) = 0;
    // Waits until everything queued has been played.
    virtual void drain() = 0;
    // Disconnects; what is still queued is dropped.
    virtual void close() = 0;
};

struct ToneThreadOptions {
    using TimePoint = std::chrono::steady_clock::time_point;
    // A sink call (the connect among them) that has not returned after this long is a server that
    // does not answer: the ringing goes on in silence.
    std::chrono::milliseconds stallLimit { 1000 };
    // How long the end of the program waits for the sound to fade out and the stream to close.
    std::chrono::milliseconds exitWait { 250 };
    // Asked from both threads.
    std::function<TimePoint()> now = [] { return std::chrono::steady_clock::now(); };
    // Told the first failure of the run, as one line without its end.
    std::function<void(const std::string&)> report;
};

// Samples are made and written in pieces of this length: the longest a change of pitch or a stop
// waits on the sound thread, besides what the output has queued.
inline constexpr std::uint32_t kTonePieceMs = 5;
// Start and stop, and a pitch the output cannot play, fade over this long instead of cutting the
// wave, which would click.
inline constexpr std::uint32_t kToneFadeMs = 5;

// A tone generator that plays on a thread of its own into sinks made by makeSink: one sink per
// sound thread, a new thread after one was given up because its sink stalled. Each ringing opens
// the sink at its start and closes it at its end, so a server that appears or comes back between
// two ringings is used at the next.
std::unique_ptr<ToneGenerator> makeToneThread(
    std::function<std::unique_ptr<SoundSink>()> makeSink, ToneThreadOptions options);

// A stream to the PulseAudio server (or pipewire-pulse) named by the usual client settings.
std::unique_ptr<SoundSink> makePulseSink();

} // namespace vexo
