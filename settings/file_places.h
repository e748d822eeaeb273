#pragma once

#include <string>
#include <string_view>

namespace vexo {

// Where the alarms file and the settings file are read and written.
//
// A copy run from a folder its user may write keeps both files beside the executable. A copy
// installed where its user may not write (by root, for everyone) keeps them in a folder of the
// user's own instead, as Windows does for a program under a protected folder: writes go there
// only, and reads look there first and then beside the executable, where an administrator may
// have put a starting alarms or settings file.
class FilePlaces {
public:
    // An empty userFolder keeps both files beside the executable. An empty executablePath (not
    // known) has nothing beside it: both files are the user's only.
    explicit FilePlaces(std::string executablePath, std::string userFolder = {});

    bool perUser() const { return !m_userFolder.empty(); }

    // Why the user's folder must not be used, or empty when it may: it is there but another user
    // owns it or others may write in it (a group or other write bit), so its files could be
    // anyone's. A folder not made yet may be used: the save makes it private.
    std::string userFolderRefusal() const;

    // The user's own file while it is there, else the one beside the executable. Empty when the
    // user's folder is refused: nothing is read, and the defaults and an empty list stand.
    std::string alarmsForLoad() const;
    std::string settingsForLoad() const;

    // Where a save writes. The user's folder is made first when it is missing (mode 0700, with
    // any missing parent); the settings file starts as a copy of one beside the executable, so
    // that the keys it holds besides ours survive the first save. A folder that cannot be made or
    // is refused throws FileError, or EIniFileException for the settings file, naming the file;
    // nothing is written then.
    std::string alarmsForSave() const;
    std::string settingsForSave() const;

private:
    std::string besideAlarms() const;
    std::string besideSettings() const;
    std::string userFile(const std::string& besidePath) const;
    std::string forLoad(const std::string& besidePath) const;
    // Makes the user's folder when it is missing and checks it: 0, the errno of the make, or
    // EACCES with refusal set.
    int prepareUserFolder(std::string& refusal) const;

    std::string m_executablePath;
    std::string m_userFolder;
};

// The folder for a user's files under the XDG base directory rules: $XDG_DATA_HOME/vexo-alarm,
// else <home>/.local/share/vexo-alarm with home from $HOME, else the account's home. A value that
// is empty or not absolute is passed over; empty when none is left.
std::string userFilesFolder(
    std::string_view xdgDataHome, std::string_view home, std::string_view accountHome);

} // namespace vexo
