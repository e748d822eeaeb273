// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sine.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace vexo {

inline constexpr std::uint64_t kToneSamplesPerMs = kToneSampleRate / 1000;
// A change of pitch, a start or a stop replaces the queued samples from this far after the first
// replaceable one: the output goes on taking samples while the new ones are on their way.
inline constexpr std::uint32_t kToneRewriteMs = 2;
// Start and stop, and a pitch the output cannot play, fade over this long instead of cutting the
// wave, which would click.
inline constexpr std::uint32_t kToneFadeMs = 5;
// The stream is closed this long after the fade-out counts as heard: a server may count samples
// as heard once its graph has taken them, and closing drops what the graph holds.
inline constexpr std::uint32_t kToneCloseAfterMs = 50;

// What the queued samples are to sound like from some sample on.
struct TonePlan {
    bool loud = false;
    // The pitch of the wave, kept through a fade to silence so that the fade follows it; 0
    // before anything sounded.
    std::uint32_t hz = 0;
    // A loud plan sounds from this sample on: a ringing readied ahead begins at its moment.
    std::uint64_t loudFrom = 0;
    bool operator==(const TonePlan&) const = default;

    // The plan after this one when the ringing is on or off at hz: a pitch the output cannot
    // play is silence, faded to at the pitch that was sounding. A tone that is on, or set to
    // begin, keeps its start.
    TonePlan next(bool ringing, std::uint32_t hz) const;
};

// The samples made for the output, from the one being heard to the end of what was written,
// with the wave's state at each millisecond, so that any of them can be made afresh from there
// on: a new pitch goes on from the phase the wave had, and a fade from its strength.
class ToneQueue {
public:
    std::uint64_t end() const { return m_end; }
    // The sample after the last one that was not silent.
    std::uint64_t loudEnd() const { return m_loudEnd; }
    const TonePlan& plan() const { return m_plan; }

    // Takes plan up without making any sample afresh, when it changes none of those queued: a
    // tone set to begin after the end of the queue. False, with nothing changed, otherwise.
    bool adopt(const TonePlan& plan);
    // Makes count more samples after the end.
    void extend(std::size_t count, std::vector<std::int16_t>& out);

    // Follows plan from the first millisecond mark at or after kToneRewriteMs past the first
    // replaceable sample, and makes at most `most` samples afresh from there, towards the old end,
    // into out; the queue then ends after them, and extend() makes the rest. Returns where they
    // start (the end, with none, when the whole queue may have been taken).
    std::uint64_t rewrite(const TonePlan& plan, std::uint64_t replaceable, std::size_t most,
        std::vector<std::int16_t>& out);

    // Forgets the marks of samples already heard.
    void heard(std::uint64_t index);

    // The fade-out has been heard, and the close delay after it: the stream may close.
    bool heardOut(std::uint64_t heard) const
    {
        return heard >= m_loudEnd + kToneSamplesPerMs * kToneCloseAfterMs;
    }

private:
    struct Mark {
        std::uint64_t at;
        SineWriter sine;
        float gain;
    };

    void make(std::span<std::int16_t> piece);

    std::deque<Mark> m_marks;
    SineWriter m_sine;
    float m_gain = 0;
    TonePlan m_plan;
    std::uint64_t m_end = 0;
    std::uint64_t m_loudEnd = 0;
};

} // namespace vexo
