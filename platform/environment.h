#pragma once

#include <string_view>

namespace vexo {

// The value of the environment variable name; empty when it is not set.
std::string_view environmentVariable(const char* name);

} // namespace vexo
