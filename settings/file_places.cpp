#include "settings/file_places.h"

#include "engine/alarms_file.h"
#include "engine/whole_file.h"
#include "settings/profile_file.h"
#include "settings/settings_path.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace vexo {

namespace {

    constexpr std::string_view kFolderName = "vexo-alarm";

    // A name that lstat finds is there, even when it cannot be read: the load then fails and
    // says so, rather than quietly reading the administrator's copy instead of the user's own.
    bool isThere(const std::string& path)
    {
        struct stat st { };
        return ::lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
    }

    bool isAbsolute(std::string_view path)
    {
        return !path.empty() && path.front() == '/';
    }

    std::optional<std::string> readAll(const std::string& path)
    {
        try {
            return readWholeFile(path);
        } catch (const FileError&) {
            return std::nullopt;
        }
    }

} // namespace

FilePlaces::FilePlaces(std::string executablePath, std::string userFolder)
    : m_executablePath(std::move(executablePath))
    , m_userFolder(std::move(userFolder))
{
    while (m_userFolder.size() > 1 && m_userFolder.back() == '/')
        m_userFolder.pop_back();
}

std::string FilePlaces::besideAlarms() const
{
    return alarmsFilePath(m_executablePath);
}

std::string FilePlaces::besideSettings() const
{
    return settingsPathFor(m_executablePath);
}

std::string FilePlaces::userFile(const std::string& besidePath) const
{
    // The same file name as beside the executable; on Linux only "/" separates folders.
    const auto slash = besidePath.rfind('/');
    return m_userFolder + "/"
        + (slash == std::string::npos ? besidePath : besidePath.substr(slash + 1));
}

std::string FilePlaces::forLoad(const std::string& besidePath) const
{
    if (perUser()) {
        std::string own = userFile(besidePath);
        if (isThere(own))
            return own;
    }
    return besidePath;
}

std::string FilePlaces::alarmsForLoad() const
{
    return forLoad(besideAlarms());
}

std::string FilePlaces::settingsForLoad() const
{
    return forLoad(besideSettings());
}

std::string FilePlaces::alarmsForSave() const
{
    if (!perUser())
        return besideAlarms();
    std::string own = userFile(besideAlarms());
    if (const int error = makePrivateFolder(m_userFolder))
        throw FileError("cannot save " + own + ": " + std::strerror(error), error);
    return own;
}

std::string FilePlaces::settingsForSave() const
{
    if (!perUser())
        return besideSettings();
    std::string own = userFile(besideSettings());
    if (const int error = makePrivateFolder(m_userFolder))
        throw EIniFileException("Unable to write to " + own,
            "cannot make " + m_userFolder + ": " + std::strerror(error));
    if (!isThere(own)) {
        // An administrator's file that cannot be read gave the defaults at the load; the save
        // then starts the user's file afresh, as it would with none.
        if (std::optional<std::string> shipped = readAll(besideSettings())) {
            try {
                replaceWholeFile(own, *shipped);
            } catch (const FileError& e) {
                throw EIniFileException("Unable to write to " + own, e.what());
            }
        }
    }
    return own;
}

std::string userFilesFolder(
    std::string_view xdgDataHome, std::string_view home, std::string_view accountHome)
{
    auto withoutTrailingSlashes = [](std::string_view path) {
        while (!path.empty() && path.back() == '/')
            path.remove_suffix(1);
        return std::string(path);
    };
    std::string dataHome;
    if (isAbsolute(xdgDataHome))
        dataHome = withoutTrailingSlashes(xdgDataHome);
    else if (isAbsolute(home))
        dataHome = withoutTrailingSlashes(home) + "/.local/share";
    else if (isAbsolute(accountHome))
        dataHome = withoutTrailingSlashes(accountHome) + "/.local/share";
    else
        return {};
    return dataHome + "/" + std::string(kFolderName);
}

int makePrivateFolder(const std::string& folder)
{
    if (folder.empty())
        return 0;
    struct stat st { };
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const auto slash = folder.rfind('/');
    if (slash != std::string::npos) {
        const auto parentEnd = folder.find_last_not_of('/', slash);
        if (parentEnd != std::string::npos) {
            if (const int error = makePrivateFolder(folder.substr(0, parentEnd + 1)))
                return error;
        }
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

} // namespace vexo
