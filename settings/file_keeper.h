#pragma once

#include "engine/alarm_list.h"
#include "files/stderr_line.h"
#include "settings/file_places.h"
#include "settings/profile_file.h"

#include <functional>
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

    // The settings file to read at start.
    ProfileFile settingsForLoad() const;
    // The settings file to write at the close, in one flush. Throws EIniFileException when its
    // folder cannot be made.
    ProfileFile settingsForSave() const;

    // Saves the alarms file with lines, then runs saveSettings. The first failure skips what is
    // left and is said in one line on stderr, nothing more: the window closes as it would. True
    // when everything was saved.
    bool save(const AlarmList& lines, const std::function<void()>& saveSettings);

private:
    void saveAlarms(const AlarmList& lines);

    FilePlaces m_places;
    Say m_say;
    // An alarms file that was there at start but would not load.
    std::string m_unloadedAlarmsFile;
};

} // namespace vexo
