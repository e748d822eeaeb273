// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/alarm_list.h"
#include "files/stderr_line.h"
#include "settings/file_places.h"
#include "settings/profile_file.h"

#include <exception>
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
    // file that is there but would not load, for whatever reason (no memory left included), is
    // said on stderr, and the first save keeps it aside. So is one that loads only in part (a
    // NUL ends the list's text): its lines up to there are the list.
    std::optional<AlarmList> loadAlarms();

    // The keys of one section of the settings file, read once in one pass; every read gives its
    // fallback when there is no file. A file that is there but would not load, for whatever
    // reason (larger than kMaxProfileFileSize, unreadable, no memory left), is said on stderr,
    // and the first save keeps it aside.
    ProfileSection loadSettings(
        std::string_view section, std::initializer_list<std::string_view> keys);

    // Saves the alarms file with lines, then the settings file with the keys that writeSettings
    // writes, in one flush. The first failure skips what is left and is said in one line on
    // stderr, nothing more: the window closes as it would. True when everything was saved.
    bool save(const AlarmList& lines, const std::function<void(ProfileFile&)>& writeSettings);

private:
    void saveAlarms(const AlarmList& lines);
    void saveSettings(const std::function<void(ProfileFile&)>& writeSettings);
    void sayKeptAside(const std::string& path, bool partly);
    // The files that the places pass over, once, before the first load.
    void sayIgnoredFiles();
    void sayFailedLoad(const std::string& path, std::exception_ptr error);

    FilePlaces m_places;
    Say m_say;
    // An alarms file and a settings file that were there at start but would not load.
    std::string m_unloadedAlarmsFile;
    std::string m_unloadedSettingsFile;
    // The alarms file was loaded only up to a NUL.
    bool m_partlyLoaded = false;
    // A load began and it is not known which file it failed on (it ran out of memory before it
    // could even note the name): the save keeps aside the file it replaces.
    bool m_alarmsUnsettled = false;
    bool m_ignoredSaid = false;
};

} // namespace vexo
