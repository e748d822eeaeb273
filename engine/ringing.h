#pragma once

#include <cstdint>
#include <functional>

namespace vexo {

// The ringing loop: a 1 ms tone, then every pending event, for as long as the alarm is on.
// The alarm flag and the beep tone are asked afresh on every pass, never held across events.
class RingingLoop {
public:
    struct Hooks {
        std::function<bool()> alarmOn;
        std::function<std::int32_t()> beepTone;
        std::function<void(std::uint32_t hz, std::uint32_t ms)> play;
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
