#pragma once

#include <string>

namespace vexo {

// The full path of the running executable (/proc/self/exe).
std::string executablePath();

} // namespace vexo
