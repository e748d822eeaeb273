// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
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

namespace vexo {

namespace {

    constexpr std::string_view kFolderName = "vexo-alarm";

    bool isAbsolute(std::string_view path)
    {
        return !path.empty() && path.front() == '/';
    }

} // namespace

FilePlaces::FilePlaces(std::string executablePath, std::string userFolder,
    std::optional<std::vector<std::string>> startingFolders, bool inSystemFolder)
    : m_executablePath(std::move(executablePath))
    , m_userFolder(withoutTrailingSlashes(userFolder))
    , m_inSystemFolder(inSystemFolder)
{
    if (startingFolders) {
        m_startingFolders = std::move(*startingFolders);
    } else if (const std::string folder = folderOf(m_executablePath); !folder.empty()) {
        // A bare name has no folder of its own: the current folder is no place for the files.
        m_startingFolders.push_back(folder);
    }
    for (std::string& folder : m_startingFolders)
        folder = withoutTrailingSlashes(folder);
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

namespace {

    // The file named as the one beside the executable, in folder ("/" needs no second one).
    std::string fileIn(const std::string& folder, std::string_view besidePath)
    {
        return folder + (folder.ends_with('/') ? "" : "/") + std::string(nameOf(besidePath));
    }

} // namespace

std::string FilePlaces::userFile(const std::string& besidePath) const
{
    return fileIn(m_userFolder, besidePath);
}

std::string FilePlaces::userFolderRefusal() const
{
    if (!perUser())
        return {};
    if (const int problem = folderProblem(m_userFolder); problem != 0)
        return problem == ENOENT ? std::string() : m_userFolder + ": " + std::strerror(problem);
    return othersCanChange(m_userFolder, "the folder " + m_userFolder, false);
}

std::string startingFileRefusal(const std::string& path)
{
    const std::string folder = withoutTrailingSlashes(folderOf(path));
    std::string refusal = othersCanChange(folder, "the folder " + folder, true);
    return refusal.empty() ? othersCanChange(path, path, true) : refusal;
}

int FilePlaces::prepareUserFolder(std::string& refusal) const
{
    if (const int error = makePrivateFolder(m_userFolder))
        return error;
    refusal = userFolderRefusal();
    return refusal.empty() ? 0 : EACCES;
}

std::string FilePlaces::forLoad(
    const std::string& besidePath, std::vector<std::string>* ignored) const
{
    if (!perUser())
        return besidePath;
    if (!userFolderRefusal().empty())
        return {};
    std::string own = userFile(besidePath);
    // A name that is there counts even when it cannot be read: the load then fails and says
    // so, rather than quietly reading the administrator's copy instead of the user's own.
    if (isThere(own))
        return own;
    if (ignored && m_inSystemFolder && isThere(besidePath))
        ignored->push_back(besidePath
            + " is not used: beside a program in a system folder no file is the program's");
    for (const std::string& folder : m_startingFolders) {
        std::string starting = fileIn(folder, besidePath);
        if (!isThere(starting))
            continue;
        const std::string refusal = startingFileRefusal(starting);
        if (refusal.empty())
            return starting;
        if (ignored)
            ignored->push_back(starting + " is not used: " + refusal);
    }
    return own;
}

std::string FilePlaces::alarmsForLoad() const
{
    return forLoad(besideAlarms(), nullptr);
}

std::string FilePlaces::settingsForLoad() const
{
    return forLoad(besideSettings(), nullptr);
}

std::vector<std::string> FilePlaces::ignoredFiles() const
{
    std::vector<std::string> ignored;
    forLoad(besideAlarms(), &ignored);
    forLoad(besideSettings(), &ignored);
    return ignored;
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
    // Only a user with no file of their own starts from the administrator's: one that is there is
    // the user's, and is never replaced by a copy.
    const std::string starting = isThere(own) ? own : settingsForLoad();
    if (starting != own) {
        // An administrator's file that cannot be read gave the defaults at the load; the save
        // then starts the user's file afresh, as it would with none.
        std::optional<std::string> shipped;
        try {
            shipped = readFileIfThere(starting, kMaxProfileFileSize);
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

bool isSystemFolder(const std::string& folder, const PlaceFacts& facts)
{
    const std::string at = withoutTrailingSlashes(folder);
    if (at == "/usr" || at.starts_with("/usr/"))
        return true;
    if (!rootOwns(at) || !everyoneCanReach(at))
        return false;
    return facts.packageOwns && facts.packageOwns(at);
}

FilePlaces filePlacesFor(const std::string& executablePath, const PlaceFacts& facts)
{
    const std::string folder = folderOf(executablePath);
    if (folder.empty())
        return FilePlaces(executablePath, facts.userFolder, std::vector<std::string> {});
    // Asked once, and only where the answer matters: a package's lists take a while to read.
    std::optional<bool> system;
    auto inSystemFolder = [&] {
        if (!system)
            system = isSystemFolder(folder, facts);
        return *system;
    };
    // In a folder that others may write, every user would read what any other planted.
    if (folderWritable(folder) && !othersMayWrite(folder) && !inSystemFolder())
        return FilePlaces(executablePath);
    const std::string alarms = alarmsFilePath(executablePath);
    const std::string settings = settingsPathFor(executablePath);
    const bool besideFiles = isThere(alarms) || isThere(settings);
    const bool sharedFiles = !facts.sharedFolder.empty()
        && (isThere(fileIn(facts.sharedFolder, alarms))
            || isThere(fileIn(facts.sharedFolder, settings)));
    // With nothing to start from in either place, where the program lies changes nothing.
    if ((!besideFiles && !sharedFiles) || !inSystemFolder())
        return FilePlaces(executablePath, facts.userFolder);
    std::vector<std::string> starting;
    if (!facts.sharedFolder.empty())
        starting.push_back(facts.sharedFolder);
    return FilePlaces(executablePath, facts.userFolder, std::move(starting), true);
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
