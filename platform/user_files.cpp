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
    const std::string folder = folderOf(executablePath);
    if (folder.empty() || folderWritable(folder))
        return {};
    return userFilesFolder(
        environmentVariable("XDG_DATA_HOME"), environmentVariable("HOME"), accountHome());
}

} // namespace vexo
