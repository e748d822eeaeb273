#pragma once

#include <string>

namespace vexo {

// The folder that holds this user's files when the executable's folder is not writable for them
// ($XDG_DATA_HOME/vexo-alarm or ~/.local/share/vexo-alarm); empty when the files stay beside the
// executable.
std::string perUserFolderFor(const std::string& executablePath);

} // namespace vexo
