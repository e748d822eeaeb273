#pragma once

#include <string>

namespace vexo {

// Whether the running user may create and replace files in folder. A folder without any write
// permission bit counts as read-only for every user, the superuser included, as the saves treat
// it.
bool folderWritable(const std::string& folder);

// The folder that holds this user's files when the executable's folder is not writable for them
// ($XDG_DATA_HOME/vexo-alarm or ~/.local/share/vexo-alarm); empty when the files stay beside the
// executable.
std::string perUserFolderFor(const std::string& executablePath);

} // namespace vexo
