#pragma once

#include <string>

namespace vexo {

// The folder that holds this user's files ($XDG_DATA_HOME/vexo-alarm or
// ~/.local/share/vexo-alarm) when the executable's folder is not theirs alone to write (they may
// not write it, or others may too) or its path is not known; empty when the files stay beside
// the executable.
std::string perUserFolderFor(const std::string& executablePath);

} // namespace vexo
