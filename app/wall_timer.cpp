// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/wall_timer.h"

namespace {

// A wake-up this close before its moment is early, not a clock set back.
constexpr std::int64_t kEarlyMs = 100;

} // namespace

WallTimer::WallTimer(const vexo::Clock& clock, int periodMs, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_period(periodMs)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &WallTimer::expired);
}

void WallTimer::start(int minFirstMs)
{
    arm(m_clock.epochMs(), minFirstMs);
}

void WallTimer::arm(std::int64_t nowMs, int minDelayMs)
{
    const std::int64_t period = m_period;
    m_target = (nowMs / period + 1) * period + vexo::kTickPhaseMs;
    while (m_target - nowMs < minDelayMs)
        m_target += period;
    m_timer->start(static_cast<int>(m_target - nowMs));
}

void WallTimer::expired()
{
    const std::int64_t now = m_clock.epochMs();
    const std::int64_t early = m_target - now;
    if (early > 0 && early < kEarlyMs) {
        m_timer->start(static_cast<int>(early));
        return;
    }
    // Armed before the handler runs: a handler that fails must not stop the timer.
    arm(now, 0);
    emit timeout();
}
