// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/server_position.h"

#include "platform/sine.h"

#include <algorithm>

namespace vexo {

namespace {
    // Samples in a span of time, rounded down or up.
    std::uint64_t samplesIn(std::chrono::microseconds span, bool up)
    {
        const std::int64_t us = std::max<std::int64_t>(0, span.count());
        return static_cast<std::uint64_t>(
            (us * std::int64_t { kToneSampleRate } + (up ? 999'999 : 0)) / 1'000'000);
    }
}

void ServerPosition::answered(std::uint64_t taken, bool playing, TimePoint at,
    std::chrono::microseconds transport, std::chrono::microseconds sinkDelay)
{
    m_answers.push_back(
        { taken, playing, at, std::max(transport, std::chrono::microseconds::zero()),
            std::max(sinkDelay, std::chrono::microseconds::zero()) });
    while (m_answers.size() > 1 && m_answers.front().at < at - kMemory)
        m_answers.pop_front();
}

std::uint64_t ServerPosition::replaceable(TimePoint now) const
{
    now = answeredNow(now);
    auto transport = std::chrono::microseconds::zero();
    for (const Answer& answer : m_answers)
        transport = std::max(transport, answer.transport);
    // Only answers given while the server was taking samples, as it still is, tell where its blocks
    // fall; the latest tells where it stands in any case.
    const bool playing = !m_answers.empty() && m_answers.back().playing;
    std::uint64_t furthest = 0;
    for (const Answer& answer : m_answers) {
        if (&answer != &m_answers.back() && !(playing && answer.playing))
            continue;
        const auto since = std::chrono::duration_cast<std::chrono::microseconds>(
            std::max(now - answer.at, TimePoint::duration::zero()) + transport);
        // Rounded up: a sample the server may have begun to take is taken.
        furthest = std::max(furthest, answer.taken + samplesIn(since, true));
    }
    return furthest;
}

std::uint64_t ServerPosition::heard(TimePoint now) const
{
    if (m_answers.empty())
        return 0;
    now = answeredNow(now);
    const Answer& latest = m_answers.back();
    const std::uint64_t held = samplesIn(latest.sinkDelay, true);
    std::uint64_t at = latest.taken - std::min(latest.taken, held);
    if (latest.playing)
        at += samplesIn(std::chrono::duration_cast<std::chrono::microseconds>(
                            std::max(now - latest.at, TimePoint::duration::zero())),
            false);
    return at;
}

ServerPosition::TimePoint ServerPosition::answeredNow(TimePoint now) const
{
    return m_answers.empty() ? now : std::min(now, m_answers.back().at + kCarryLimit);
}

void ServerPosition::clear()
{
    m_answers.clear();
}

} // namespace vexo
