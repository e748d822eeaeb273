#include "platform/user_files.h"

#include "files/folders.h"
#include "files/path.h"
#include "platform/environment.h"
#include "settings/file_places.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace vexo {

namespace {

    std::string accountHome()
    {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
        struct passwd entry { };
        struct passwd* found = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
            || !found->pw_dir)
            return {};
        return found->pw_dir;
    }

} // namespace

std::string perUserFolderFor(const std::string& executablePath)
{
    // Beside the program only in a folder that this user may write and nobody else may: in a
    // shared one every user would read what any other planted. With no known program path
    // (no /proc) there is no folder beside it, and the current folder is no place for the files.
    const std::string folder = folderOf(executablePath);
    if (!folder.empty() && folderWritable(folder) && !othersMayWrite(folder))
        return {};
    return userFilesFolder(
        environmentVariable("XDG_DATA_HOME"), environmentVariable("HOME"), accountHome());
}

} // namespace vexo
