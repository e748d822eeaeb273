// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/clock.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

// A timer that fires just after every multiple of its period on the wall clock, read from the
// injected clock. Re-armed from the wall clock at every expiry, it never drifts, so the clock
// renders every second once; and timers whose periods divide each other wake the program
// together instead of each at its own phase.
class WallTimer : public QObject {
    Q_OBJECT
public:
    WallTimer(const vexo::Clock& clock, int periodMs, QObject* parent = nullptr);

    int interval() const { return m_period; }
    // The first expiry comes at the first multiple of the period at least minFirstMs away.
    void start(int minFirstMs = 0);
    void stop() { m_timer->stop(); }
    bool isActive() const { return m_timer->isActive(); }

signals:
    void timeout();

private:
    void arm(std::int64_t nowMs, int minDelayMs);
    void expired();

    const vexo::Clock& m_clock;
    int m_period;
    std::int64_t m_target = 0;
    // A child, so that tests can find it.
    QTimer* m_timer;
};
