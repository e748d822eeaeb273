#include "settings/file_keeper.h"

#include "engine/alarm_lines.h"
#include "files/alarms_file.h"

#include <cerrno>
#include <exception>
#include <optional>
#include <utility>

namespace vexo {

FileKeeper::FileKeeper(FilePlaces places, Say say)
    : m_places(std::move(places))
    , m_say(std::move(say))
{
}

std::optional<AlarmList> FileKeeper::loadAlarms()
{
    const std::string path = m_places.alarmsForLoad();
    if (path.empty()) {
        // A folder that is not the user's alone may hold anyone's files: none of them is taken.
        // The load fails as for a file that cannot be read, with nothing to keep aside.
        m_say(m_places.userFolderRefusal() + "; its files are not used");
        return std::nullopt;
    }
    try {
        return splitLines(loadAlarmsFile(path));
    } catch (const FileError& e) {
        // Most often there is no alarms file yet, which needs no word. One that is there but
        // would not load is worth a line, and must survive the save at the close.
        if (e.code() != ENOENT) {
            m_unloadedAlarmsFile = path;
            m_say(e.what());
        }
    }
    return std::nullopt;
}

ProfileSection FileKeeper::loadSettings(
    std::string_view section, std::initializer_list<std::string_view> keys)
{
    const std::string path = m_places.settingsForLoad();
    // No path: the user's folder is refused, which the alarms load has said.
    if (path.empty())
        return ProfileSection();
    try {
        if (std::optional<std::string> bytes = readFileIfThere(path, kMaxProfileFileSize))
            return ProfileSection(*bytes, section, keys);
    } catch (const FileError& e) {
        // The defaults hold for this run; the file must survive the save at the close.
        m_unloadedSettingsFile = path;
        m_say(e.what());
    }
    return ProfileSection();
}

void FileKeeper::sayKeptAside(const std::string& path)
{
    m_say(path + " could not be loaded at start; it is kept as " + path + kKeptAsideSuffix);
}

void FileKeeper::saveAlarms(const AlarmList& lines)
{
    const std::string path = m_places.alarmsForSave();
    // Only the first save over the very file that would not load has to keep it; a later one
    // (after a session checkpoint) would put the new list in its place.
    if (saveAlarmsFile(path, joinLines(lines), path == m_unloadedAlarmsFile)) {
        m_unloadedAlarmsFile.clear();
        sayKeptAside(path);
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
        sayKeptAside(ini.path());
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
