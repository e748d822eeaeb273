#pragma once

#include "platform/tone.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace vexo {

// Where the sound thread's samples go: a stream to the audio server, or a fake in tests. The
// stream's samples are numbered from 0, the first it plays. Only the sound thread calls it, but
// for wake(); a call may block for as long as a server that does not answer takes.
class SoundSink {
public:
    virtual ~SoundSink() = default;
    // Connects and opens the stream; false with the reason when there is no output.
    virtual bool open(std::string& error) = 0;
    // The number of the sample being heard now: every sample before it has been played.
    virtual std::uint64_t heard() = 0;
    // The first sample that can still be written over: the output may have taken those before
    // it (a sound card that runs ahead of the sound heard cannot always give them back).
    virtual std::uint64_t replaceable() = 0;
    // How many samples the output asks for beyond those written.
    virtual std::size_t wanted() = 0;
    // Puts samples in the queue from number at on, which lies between the first replaceable
    // sample and the end of what was written; they replace what was queued from there, and reach at
    // least to that end. False with the reason when the output is lost.
    virtual bool write(std::uint64_t at, std::span<const std::int16_t> samples, std::string& error)
        = 0;
    // Returns when the output asks for samples, when wake() is called, or after timeout at the
    // latest. False with the reason when the output is lost.
    virtual bool wait(std::chrono::milliseconds timeout, std::string& error) = 0;
    // Makes the wait under way, or the next, return at once. Any thread may call it.
    virtual void wake() = 0;
    // Disconnects; what is still queued is dropped.
    virtual void close() = 0;
};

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

// A change of pitch, a start or a stop replaces the queued samples from this far after the first
// replaceable one: the output goes on taking samples while the new ones are on their way.
inline constexpr std::uint32_t kToneRewriteMs = 2;
// Start and stop, and a pitch the output cannot play, fade over this long instead of cutting the
// wave, which would click.
inline constexpr std::uint32_t kToneFadeMs = 5;

// A tone generator that plays on a thread of its own into sinks made by makeSink: one sink per
// sound thread, a new thread after one was given up because its sink stalled. The sink is opened
// by prepare() or at the start of a ringing, and closed when the ringing has faded out (or when
// no ringing came), so a server that appears or comes back between two ringings is used at the
// next. The output keeps its own queue full ahead of the sound heard; a start, a stop or a new
// pitch rewrites that queue a few milliseconds after the sound heard, so it is heard at once.
std::unique_ptr<ToneGenerator> makeToneThread(
    std::function<std::unique_ptr<SoundSink>()> makeSink, ToneThreadOptions options);

// A stream to the PulseAudio server (or pipewire-pulse) named by the usual client settings.
std::unique_ptr<SoundSink> makePulseSink();

} // namespace vexo
