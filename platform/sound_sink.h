// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vexo {

// How an attempt to open a sound output ended.
enum class SinkOpen {
    open,
    // Nothing there to play through (no server, no library, no device): another kind of output
    // may serve instead.
    absent,
    // Something is there but did not take the stream (a server that does not answer, or refused
    // it): it is tried again, and nothing else is taken in its place.
    failed,
};

// Where the sound thread's samples go: a stream to the audio server, a sound device, or a fake in
// tests. The stream's samples are numbered from 0, the first it plays. Only the sound thread
// calls it, but for wake(); a call may block for as long as a server that does not answer takes.
class SoundSink {
public:
    virtual ~SoundSink() = default;
    // What it plays through, for the lines said on stderr.
    virtual const char* name() const = 0;
    // Connects and opens the stream; the reason in error when it does not open.
    virtual SinkOpen open(std::string& error) = 0;
    // The number of the sample being heard now: every sample before it has been played.
    virtual std::uint64_t heard() = 0;
    // The first sample that can still be written over: the output may have taken those before
    // it (a sound card that runs ahead of the sound heard cannot always give them back).
    virtual std::uint64_t replaceable() = 0;
    // How many samples the output asks for beyond those written.
    virtual std::size_t wanted() = 0;
    // Puts samples in the queue from number at on, which lies between the first replaceable
    // sample and the end of what was written; they replace as many samples as they hold from there,
    // and what was queued after them stays. False with the reason when the output is lost.
    virtual bool write(std::uint64_t at, std::span<const std::int16_t> samples, std::string& error)
        = 0;
    // Returns when the output asks for samples, when wake() is called, or after timeout at the
    // latest. False with the reason when the output is lost: only then is the stream given up.
    virtual bool wait(std::chrono::milliseconds timeout, std::string& error) = 0;
    // Whether the output has said anything lately. One that has not (a server stopped or hung)
    // is kept all the same: it plays on from its queue when it goes on.
    virtual bool answering() { return true; }
    // Makes the wait under way, or the next, return at once. Any thread may call it.
    virtual void wake() = 0;
    // Disconnects; what is still queued is dropped.
    virtual void close() = 0;
};

} // namespace vexo
