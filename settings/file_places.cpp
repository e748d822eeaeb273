#include "settings/file_places.h"

#include "files/alarms_file.h"
#include "files/folders.h"
#include "files/path.h"
#include "files/whole_file.h"
#include "settings/profile_file.h"
#include "settings/settings_path.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vexo {

namespace {

    constexpr std::string_view kFolderName = "vexo-alarm";

    bool isAbsolute(std::string_view path)
    {
        return !path.empty() && path.front() == '/';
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
    // With no known path the settings file still bears the program's usual name.
    return settingsPathFor(m_executablePath.empty() ? "vexo-alarm" : m_executablePath);
}

std::string FilePlaces::userFile(const std::string& besidePath) const
{
    // The same file name as beside the executable.
    return m_userFolder + "/" + std::string(nameOf(besidePath));
}

std::string FilePlaces::userFolderRefusal() const
{
    if (!perUser())
        return {};
    struct stat st { };
    if (::stat(m_userFolder.c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : m_userFolder + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return m_userFolder + ": " + std::strerror(ENOTDIR);
    if (st.st_uid != ::geteuid())
        return "another user owns the folder " + m_userFolder;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "others may write in the folder " + m_userFolder;
    return {};
}

int FilePlaces::prepareUserFolder(std::string& refusal) const
{
    if (const int error = makePrivateFolder(m_userFolder))
        return error;
    refusal = userFolderRefusal();
    return refusal.empty() ? 0 : EACCES;
}

std::string FilePlaces::forLoad(const std::string& besidePath) const
{
    if (perUser()) {
        if (!userFolderRefusal().empty())
            return {};
        std::string own = userFile(besidePath);
        // A name that is there counts even when it cannot be read: the load then fails and says
        // so, rather than quietly reading the administrator's copy instead of the user's own.
        if (isThere(own) || m_executablePath.empty())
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
    std::string refusal;
    if (const int error = prepareUserFolder(refusal))
        throw FileError(
            "cannot save " + own + ": " + (refusal.empty() ? std::strerror(error) : refusal),
            error);
    return own;
}

std::string FilePlaces::settingsForSave() const
{
    if (!perUser())
        return besideSettings();
    std::string own = userFile(besideSettings());
    std::string refusal;
    if (const int error = prepareUserFolder(refusal))
        throw EIniFileException("Unable to write to " + own,
            refusal.empty() ? "cannot make " + m_userFolder + ": " + std::strerror(error)
                            : refusal);
    if (!isThere(own) && !m_executablePath.empty()) {
        // An administrator's file that cannot be read gave the defaults at the load; the save
        // then starts the user's file afresh, as it would with none.
        std::optional<std::string> shipped;
        try {
            shipped = readFileIfThere(besideSettings(), kMaxProfileFileSize);
        } catch (const FileError&) {
            // Unreadable or too large: the defaults were loaded, and the user's file starts
            // without it.
        }
        if (shipped) {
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
    // The folder the others are made in, with no "/" at its end ("" for "/").
    auto base = [](std::string_view path) {
        std::string folder = withoutTrailingSlashes(path);
        return folder == "/" ? std::string() : folder;
    };
    std::string dataHome;
    if (isAbsolute(xdgDataHome))
        dataHome = base(xdgDataHome);
    else if (isAbsolute(home))
        dataHome = base(home) + "/.local/share";
    else if (isAbsolute(accountHome))
        dataHome = base(accountHome) + "/.local/share";
    else
        return {};
    return dataHome + "/" + std::string(kFolderName);
}

} // namespace vexo
