#pragma once

#include "engine/clock.h"

namespace vexo {

// The local wall clock, read afresh on every call.
class SystemClock final : public Clock {
public:
    LocalTime now() const override;
};

} // namespace vexo
