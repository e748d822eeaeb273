// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/clock.h"

namespace vexo {

// The local wall clock, read afresh on every call.
class SystemClock final : public Clock {
public:
    LocalTime now() const override;
    LocalTime at(std::int64_t epochSecond) const override;
    std::int64_t steadyMs() const override;
    std::int64_t epochMs() const override;
};

} // namespace vexo
