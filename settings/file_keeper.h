#pragma once

#include "engine/alarm_list.h"
#include "files/stderr_line.h"
#include "settings/file_places.h"
#include "settings/profile_file.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vexo {

// The window's two files from the load at start to the save at the close: where each is read and
// written (FilePlaces), what a save keeps aside, and the line on stderr for each failure the
// window does not show.
class FileKeeper {
public:
    using Say = std::function<void(std::string_view)>;

    explicit FileKeeper(FilePlaces places, Say say = stderrLine);

    const FilePlaces& places() const { return m_places; }

    // The alarms the file holds; nothing when it cannot be loaded, which the window reports. A
    // file that is there but would not load is said on stderr, and the first save keeps it aside.
    std::optional<AlarmList> loadAlarms();

    // The keys of one section of the settings file, read once in one pass; every read gives its
    // fallback when there is no file. A file that is there but would not load (larger than
    // kMaxProfileFileSize, or unreadable) is said on stderr, and the first save keeps it aside.
    ProfileSection loadSettings(
        std::string_view section, std::initializer_list<std::string_view> keys);

    // Saves the alarms file with lines, then the settings file with the keys that writeSettings
    // writes, in one flush. The first failure skips what is left and is said in one line on
    // stderr, nothing more: the window closes as it would. True when everything was saved.
    bool save(const AlarmList& lines, const std::function<void(ProfileFile&)>& writeSettings);

private:
    void saveAlarms(const AlarmList& lines);
    void saveSettings(const std::function<void(ProfileFile&)>& writeSettings);
    void sayKeptAside(const std::string& path);

    FilePlaces m_places;
    Say m_say;
    // An alarms file and a settings file that were there at start but would not load.
    std::string m_unloadedAlarmsFile;
    std::string m_unloadedSettingsFile;
};

} // namespace vexo
