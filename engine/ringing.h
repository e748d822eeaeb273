// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

namespace vexo {

// The ringing loop: tell the tone the pitch, then handle the events (waiting for the next one, or
// a short while), for as long as the alarm is on. The alarm flag and the beep tone are asked
// afresh on every pass, never held across events.
class RingingLoop {
public:
    struct Hooks {
        std::function<bool()> alarmOn;
        std::function<std::int32_t()> beepTone;
        // Sound hz from now on; returns at once.
        std::function<void(std::uint32_t hz)> play;
        // Every pending event; when there is none, waits for the next or a short timeout.
        std::function<void()> processEvents;
    };

    bool active() const { return m_active; }
    // Returns at once when a loop is already running; otherwise runs it until alarmOn is false.
    // Returns the number of passes it made (0 when it did not run).
    std::uint64_t run(const Hooks& hooks);

private:
    bool m_active = false;
};

} // namespace vexo
