// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sound_sink.h"
#include "platform/tone.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexo {

struct ToneThreadOptions {
    using TimePoint = std::chrono::steady_clock::time_point;
    // A sink call that has not returned after this long is stuck in its library: the window's
    // thread leaves that sound thread behind and rings on a new one. An output that has not
    // answered for this long is said to be silent (its stream is kept all the same).
    std::chrono::milliseconds stallLimit { 1000 };
    // While a ringing cannot be heard, its output is tried again this often.
    std::chrono::milliseconds retryEvery { 250 };
    // At most this many sound threads stuck in a library call are left behind at a time; a new
    // one waits until one of them comes free.
    std::size_t leftBehindLimit = 8;
    // How long the end of the program waits for the sound to fade out and the stream to close.
    std::chrono::milliseconds exitWait { 250 };
    // How long a stream opened ahead of a ringing is kept open for it.
    std::chrono::milliseconds readyHold { 3000 };
    // Asked from both threads.
    std::function<TimePoint()> now = [] { return std::chrono::steady_clock::now(); };
    // Called on the sound thread when the output has played the first sample of a ringing's
    // tone, by the output's own count (a server's position in the stream), with the moment it
    // was played.
    std::function<void(TimePoint)> tonePlayed;
    // Told, as one line without its end, when a ringing cannot be heard and when it is heard
    // again.
    std::function<void(const std::string&)> report;
};

using SinkMaker = std::function<std::unique_ptr<SoundSink>()>;

// A tone generator that plays on a thread of its own into the outputs made by the makers, the
// first that opens in the order given: one sink of each kind per sound thread, and a new thread
// after one was left stuck in its sink. An output that is absent gives way to the next; one that
// is there but fails is tried again, and the outputs after it are not. While a ringing is on, an
// output that fails or is lost is tried again, a new stream on a new connection, until the
// ringing stops; an output lost in the middle of a ringing is tried again before any after it,
// so a server that restarts gets the ringing back. The sink is opened by prepare() or at the
// start of a ringing, and closed when the ringing has faded out (or when no ringing came), so a
// server that appears or comes back between two ringings is used at the next. The output keeps
// its own queue full ahead of the sound heard; a start, a stop or a new pitch rewrites that
// queue a few milliseconds after the sound heard, so it is heard at once; the start of a ringing
// readied ahead is in the queue before its moment, at the sample heard then.
std::unique_ptr<ToneGenerator> makeToneThread(
    std::vector<SinkMaker> outputs, ToneThreadOptions options);

} // namespace vexo
