// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tone_queue.h"

#include "platform/tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace vexo {

namespace {
    constexpr float kFadeStep = 1.0F / static_cast<float>(kToneSamplesPerMs * kToneFadeMs);

    // The gain moves in even steps; the wave is scaled by a raised cosine of it, which leaves full
    // strength and silence, and reaches them, without a corner. A stop written just after the
    // server has taken the first samples of its fade is heard from a little way in, and then
    // begins with a small step instead of the drop a straight fade has there.
    float strength(float gain)
    {
        if (gain <= 0.0F)
            return 0.0F;
        if (gain >= 1.0F)
            return 1.0F;
        return 0.5F - 0.5F * std::cos(std::numbers::pi_v<float> * gain);
    }
}

TonePlan TonePlan::next(bool ringing, std::uint32_t pitch) const
{
    const bool sounds = ringing && isPlayableFrequency(pitch);
    return { sounds, sounds ? pitch : hz, sounds && loud ? loudFrom : 0 };
}

bool ToneQueue::adopt(const TonePlan& plan)
{
    if (m_plan.loud || !plan.loud || plan.loudFrom < m_end)
        return false;
    m_plan = plan;
    return true;
}

void ToneQueue::extend(std::size_t count, std::vector<std::int16_t>& out)
{
    out.clear();
    while (out.size() < count) {
        const std::size_t piece = std::min<std::size_t>(kToneSamplesPerMs, count - out.size());
        m_marks.push_back({ m_end, m_sine, m_gain });
        const std::size_t from = out.size();
        out.resize(from + piece);
        make(std::span(out).subspan(from));
    }
}

std::uint64_t ToneQueue::rewrite(const TonePlan& plan, std::uint64_t replaceable, std::size_t most,
    std::vector<std::int16_t>& out)
{
    m_plan = plan;
    out.clear();
    const std::uint64_t from = replaceable + kToneSamplesPerMs * kToneRewriteMs;
    const auto mark = std::find_if(
        m_marks.begin(), m_marks.end(), [from](const Mark& m) { return m.at >= from; });
    if (mark == m_marks.end())
        return m_end;
    const std::uint64_t oldEnd = m_end;
    m_end = mark->at;
    m_sine = mark->sine;
    m_gain = mark->gain;
    m_loudEnd = std::min(m_loudEnd, m_end);
    m_marks.erase(mark, m_marks.end());
    const std::uint64_t start = m_end;
    extend(std::min<std::uint64_t>(oldEnd - start, most), out);
    return start;
}

void ToneQueue::heard(std::uint64_t index)
{
    while (m_marks.size() > 1 && m_marks[1].at <= index)
        m_marks.pop_front();
}

void ToneQueue::make(std::span<std::int16_t> piece)
{
    if (m_plan.hz == 0) {
        std::fill(piece.begin(), piece.end(), std::int16_t { 0 });
    } else {
        // The phase runs on through silence, so a pitch that becomes playable again fades in
        // without a jump.
        m_sine.fill(m_plan.hz, piece);
        for (std::size_t i = 0; i != piece.size(); ++i) {
            const float target = m_plan.loud && m_end + i >= m_plan.loudFrom ? 1.0F : 0.0F;
            m_gain = m_gain < target ? std::min(target, m_gain + kFadeStep)
                                     : std::max(target, m_gain - kFadeStep);
            piece[i] = static_cast<std::int16_t>(static_cast<float>(piece[i]) * strength(m_gain));
            if (m_gain > 0)
                m_loudEnd = m_end + i + 1;
        }
    }
    m_end += piece.size();
}

} // namespace vexo
