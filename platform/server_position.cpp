#include "platform/server_position.h"

#include "platform/sine.h"

#include <algorithm>

namespace vexo {

void ServerPosition::answered(
    std::uint64_t taken, bool playing, TimePoint at, std::chrono::microseconds transport)
{
    m_answers.push_back(
        { taken, playing, at, std::max(transport, std::chrono::microseconds::zero()) });
    while (m_answers.size() > 1 && m_answers.front().at < at - kMemory)
        m_answers.pop_front();
}

std::uint64_t ServerPosition::replaceable(TimePoint now) const
{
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
        const auto samples = static_cast<std::uint64_t>(
            (since.count() * std::int64_t { kToneSampleRate } + 999'999) / 1'000'000);
        furthest = std::max(furthest, answer.taken + samples);
    }
    return furthest;
}

void ServerPosition::clear()
{
    m_answers.clear();
}

} // namespace vexo
