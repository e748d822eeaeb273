#include "platform/user_files.h"

#include "engine/whole_file.h"
#include "settings/file_places.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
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

    std::string_view environment(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::string_view(value) : std::string_view();
    }

} // namespace

bool folderWritable(const std::string& folder)
{
    struct stat st { };
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && writeRefusal(folder, st) == 0;
}

std::string perUserFolderFor(const std::string& executablePath)
{
    const auto slash = executablePath.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (folderWritable(slash == 0 ? std::string("/") : executablePath.substr(0, slash)))
        return {};
    return userFilesFolder(environment("XDG_DATA_HOME"), environment("HOME"), accountHome());
}

} // namespace vexo
