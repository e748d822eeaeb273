// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/file_keeper.h"

#include "engine/alarm_lines.h"
#include "files/alarms_file.h"

#include <cerrno>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace vexo {

FileKeeper::FileKeeper(FilePlaces places, Say say)
    : m_places(std::move(places))
    , m_say(std::move(say))
{
}

namespace {

    // Why a load failed, for its line on stderr. An exception other than FileError (no memory
    // left, say) carries no path; the line names the file all the same.
    std::string loadFailure(const std::string& path, std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const FileError& e) {
            return e.what();
        } catch (const std::bad_alloc&) {
            return "cannot load " + path + ": out of memory";
        } catch (const std::exception& e) {
            return "cannot load " + path + ": " + e.what();
        } catch (...) {
            return "cannot load " + path;
        }
    }

} // namespace

void FileKeeper::sayIgnoredFiles()
{
    if (m_ignoredSaid)
        return;
    m_ignoredSaid = true;
    for (const std::string& line : m_places.ignoredFiles())
        m_say(line);
}

void FileKeeper::sayFailedLoad(const std::string& path, std::exception_ptr error)
{
    // The memory that ran out is free again once the load has unwound; if even the line cannot
    // be made, the file is still kept, which is what matters.
    try {
        m_say(loadFailure(path, error));
    } catch (...) {
    }
}

std::optional<AlarmList> FileKeeper::loadAlarms()
{
    // Set before anything that may run out of memory: until the load is through, the save keeps
    // aside whatever file it would replace.
    m_alarmsUnsettled = true;
    sayIgnoredFiles();
    const std::string path = m_places.alarmsForLoad();
    if (path.empty()) {
        // A folder that is not the user's alone may hold anyone's files: none of them is taken.
        // The load fails as for a file that cannot be read, with nothing to keep aside.
        m_say(m_places.userFolderRefusal() + "; its files are not used");
        m_alarmsUnsettled = false;
        return std::nullopt;
    }
    // Marked before the load, so that whatever stops it (a file that cannot be read, no memory
    // left for its lines) leaves the file to be kept aside, never replaced by an empty list.
    try {
        m_unloadedAlarmsFile = path;
        const std::string bytes = loadAlarmsFile(path);
        AlarmList lines = splitLines(bytes);
        if (const std::size_t kept = listTextLength(bytes); kept < bytes.size()) {
            // What the list leaves out would be gone with the first save: the file is kept
            // aside then, as one that would not load.
            m_say(path + ": a NUL byte at byte " + std::to_string(kept + 1)
                + " ends the alarms that are loaded; the " + std::to_string(bytes.size() - kept)
                + " bytes from it on are left out");
            m_partlyLoaded = true;
        } else {
            m_unloadedAlarmsFile.clear();
        }
        m_alarmsUnsettled = false;
        return lines;
    } catch (const FileError& e) {
        // Most often there is no alarms file yet, which needs no word. One that is there but
        // would not load is worth a line, and must survive the save at the close.
        if (e.code() == ENOENT) {
            m_unloadedAlarmsFile.clear();
            m_alarmsUnsettled = false;
        } else {
            m_alarmsUnsettled = m_unloadedAlarmsFile.empty();
            sayFailedLoad(path, std::current_exception());
        }
    } catch (...) {
        m_alarmsUnsettled = m_unloadedAlarmsFile.empty();
        sayFailedLoad(path, std::current_exception());
    }
    return std::nullopt;
}

ProfileSection FileKeeper::loadSettings(
    std::string_view section, std::initializer_list<std::string_view> keys)
{
    sayIgnoredFiles();
    const std::string path = m_places.settingsForLoad();
    // No path: the user's folder is refused, which the alarms load has said.
    if (path.empty())
        return ProfileSection();
    m_unloadedSettingsFile = path;
    try {
        std::optional<std::string> bytes = readFileIfThere(path, kMaxProfileFileSize);
        ProfileSection values = bytes ? ProfileSection(*bytes, section, keys) : ProfileSection();
        m_unloadedSettingsFile.clear();
        return values;
    } catch (...) {
        // The defaults hold for this run; the file must survive the save at the close.
        sayFailedLoad(path, std::current_exception());
    }
    return ProfileSection();
}

void FileKeeper::sayKeptAside(const std::string& path, bool partly)
{
    m_say(path + (partly ? " was loaded only in part at start" : " could not be loaded at start")
        + "; it is kept as " + path + kKeptAsideSuffix);
}

void FileKeeper::saveAlarms(const AlarmList& lines)
{
    const std::string path = m_places.alarmsForSave();
    // Only the first save over the very file that would not load has to keep it; a later one
    // (after a session checkpoint) would put the new list in its place.
    const bool keep = path == m_unloadedAlarmsFile || m_alarmsUnsettled;
    if (saveAlarmsFile(path, joinLines(lines), keep)) {
        m_unloadedAlarmsFile.clear();
        m_alarmsUnsettled = false;
        sayKeptAside(path, m_partlyLoaded);
    }
}

void FileKeeper::saveSettings(const std::function<void(ProfileFile&)>& writeSettings)
{
    // The keys reach the disk together in the one flush at the end: a crash in the middle leaves
    // the old file, never a mix of old and new keys.
    ProfileFile ini(m_places.settingsForSave(), ProfileFile::Writes::OnFlush);
    // A file that would not load is not read again: the save starts afresh and keeps it aside,
    // once. The user's own file elsewhere than the one that failed needs nothing of the kind.
    if (ini.path() == m_unloadedSettingsFile)
        ini.keepOldAside(kKeptAsideSuffix);
    writeSettings(ini);
    if (ini.flush()) {
        m_unloadedSettingsFile.clear();
        sayKeptAside(ini.path(), false);
    }
}

bool FileKeeper::save(
    const AlarmList& lines, const std::function<void(ProfileFile&)>& writeSettings)
{
    try {
        saveAlarms(lines);
        saveSettings(writeSettings);
        return true;
    } catch (const EIniFileException& e) {
        m_say(std::string(e.what()) + " (" + e.reason() + ")");
    } catch (const std::exception& e) {
        m_say(e.what());
    } catch (...) {
        m_say("saving failed");
    }
    return false;
}

} // namespace vexo
