#pragma once

#include <string>
#include <string_view>

namespace vexo {

// The executable's path with its last extension replaced by ".INI", or ".INI" appended when the
// file name has none. "/", "\\" and ":" all end a folder name, so that Windows paths work too.
std::string settingsPathFor(std::string_view executablePath);

} // namespace vexo
