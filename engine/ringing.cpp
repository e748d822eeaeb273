// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ringing.h"

namespace vexo {

std::uint64_t RingingLoop::run(const Hooks& hooks)
{
    // A tick that arrives while the loop rings starts no second loop.
    if (m_active)
        return 0;
    m_active = true;
    // The flag must fall again even when a hook throws, or the alarm could never ring again.
    struct Reset {
        bool& active;
        ~Reset() { active = false; }
    } reset { m_active };

    std::uint64_t passes = 0;
    // The alarm flag and the tone are asked on every pass: event handlers change them between
    // two passes. The flag is tested only here, at the top of a pass.
    while (hooks.alarmOn()) {
        const std::int32_t tone = hooks.beepTone();
        // Passed on as the 32-bit pattern, unclamped: the tone generator refuses what it cannot
        // play.
        hooks.play(static_cast<std::uint32_t>(tone));
        hooks.processEvents();
        ++passes;
    }
    return passes;
}

} // namespace vexo
