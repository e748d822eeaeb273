// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

namespace vexo {

// How far an audio server has got in a stream it plays, from its answers to "where are you": each
// answer says how many samples it had taken from the queue, and when. A server takes samples in
// blocks (a sound card's period, a graph's quantum): it holds still, then jumps a block ahead, and
// on average moves at the sample rate. The highest position an answer gave, carried forward at
// the sample rate from when it was given, is thus as far as the server can have got since, short
// only of what the answers missed of the top of a block. No single answer tells that: one given
// just before a jump is a block behind right after it. While the server takes nothing from the
// stream (before it starts, while its sink plays out what it had made ahead before the stream
// came, after the stream ran dry) its place holds still, and only the latest answer counts.
class ServerPosition {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // Answers older than this are forgotten. A second holds enough answers to have seen the top
    // of a block, and a server that fell behind (its thread held off the processor) is believed
    // again after a second rather than for the rest of the stream.
    static constexpr std::chrono::milliseconds kMemory { 1000 };
    // A server that has not answered for this long is not taken to play on: it may have stopped,
    // and what it has queued is still to be written over when it goes on.
    static constexpr std::chrono::milliseconds kCarryLimit { 250 };

    // The server had taken taken samples at `at`, and was taking more if playing; the question
    // took transport to reach it, and its sink held sinkDelay of the samples taken, not yet heard.
    void answered(std::uint64_t taken, bool playing, TimePoint at,
        std::chrono::microseconds transport,
        std::chrono::microseconds sinkDelay = std::chrono::microseconds::zero());
    bool known() const { return !m_answers.empty(); }
    // The sample being heard now by the latest answer: what the server had taken less what its
    // sink still held, carried forward at the sample rate only while it said it was playing, and
    // for kCarryLimit at most. A server that takes nothing yet (an idle sink that starts late)
    // holds still, so a start planned from here is not left behind when it begins.
    std::uint64_t heard(TimePoint now) const;
    // The first sample that a write sent at now can still replace: how far the server may have
    // got by the time the write reaches it (by kCarryLimit after the latest answer at the most).
    // That takes as long as the slowest question of the answers kept: a server busy enough to be
    // slow once is likely to be slow again.
    std::uint64_t replaceable(TimePoint now) const;
    void clear();

private:
    // The moment the answers are carried forward to: now, or kCarryLimit after the latest.
    TimePoint answeredNow(TimePoint now) const;

    struct Answer {
        std::uint64_t taken;
        bool playing;
        TimePoint at;
        std::chrono::microseconds transport;
        std::chrono::microseconds sinkDelay;
    };
    std::deque<Answer> m_answers;
};

} // namespace vexo
