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
