// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// Where the alarms file and the settings file are read and written.
//
// A copy run from a folder its user may write keeps both files beside the executable. A copy
// installed where its user may not write (by root, for everyone) keeps them in a folder of the
// user's own instead, as Windows does for a program under a protected folder: writes go there
// only, and reads look there first and then in the starting folders, where an administrator may
// have put a starting alarms or settings file (filePlacesFor says which folders those are).
class FilePlaces {
public:
    // An empty userFolder keeps both files beside the executable. startingFolders are where a
    // user with no file of their own starts from, in order; without them, the executable's
    // folder. An empty executablePath (not known) has nothing beside it and no starting folder
    // of its own. inSystemFolder: the executable lies in a system folder, where a file beside it
    // is no file of the program's and is named on stderr (ignoredFiles) when there.
    explicit FilePlaces(std::string executablePath, std::string userFolder = {},
        std::optional<std::vector<std::string>> startingFolders = std::nullopt,
        bool inSystemFolder = false);

    bool perUser() const { return !m_userFolder.empty(); }
    const std::string& userFolder() const { return m_userFolder; }
    const std::vector<std::string>& startingFolders() const { return m_startingFolders; }

    // Why the user's folder must not be used, or empty when it may: it is there but another user
    // owns it or others may write in it (a group or other write bit), so its files could be
    // anyone's. A folder not made yet may be used: the save makes it private.
    std::string userFolderRefusal() const;

    // The user's own file while it is there, else the first starting file that is there and
    // that nobody but the running user and root could have changed (startingFileRefusal), else
    // the user's own (not there yet). Empty when the user's folder is refused: nothing is read,
    // and the defaults and an empty list stand.
    std::string alarmsForLoad() const;
    std::string settingsForLoad() const;
    // One line for each file that the loads pass over although it is there: a starting file that
    // others could have changed, or a file beside a program in a system folder.
    std::vector<std::string> ignoredFiles() const;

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
    std::string forLoad(const std::string& besidePath, std::vector<std::string>* ignored) const;
    // Makes the user's folder when it is missing and checks it: 0, the errno of the make, or
    // EACCES with refusal set.
    int prepareUserFolder(std::string& refusal) const;

    std::string m_executablePath;
    std::string m_userFolder;
    std::vector<std::string> m_startingFolders;
    bool m_inSystemFolder = false;
};

// Why the file at path may not be the start of a user's own, or empty when it may: someone else
// than the running user and root owns it or the folder it lies in, or may write to either (a
// group or other write bit, sticky or not). What anyone else could have planted there would
// become that user's own alarms and settings.
std::string startingFileRefusal(const std::string& path);

// What the rule of filePlacesFor needs to know of the machine besides the program's folder.
struct PlaceFacts {
    // The folder of this user's own files (userFilesFolder).
    std::string userFolder;
    // Where an administrator puts starting files for every user of a program in a system folder.
    std::string sharedFolder;
    // Whether a package of the system owns the folder; asked only for a folder of root's that
    // every user can reach, as the folders that packages install are.
    std::function<bool(const std::string& folder)> packageOwns;
};

// Whether folder is a system folder: under /usr, or one that a package owns.
bool isSystemFolder(const std::string& folder, const PlaceFacts& facts);

// The one rule for where the files of the program at executablePath live:
// - beside it where its folder is no system folder and the running user may write it and nobody
//   else may (a portable copy);
// - else in the user's own folder, for root as for anyone. A user with no files there yet
//   starts from the files beside the program, or, for a program in a system folder, from those
//   in the shared folder; from either only where nobody but their owner and root could have
//   changed them. A file left beside a program in a system folder is never read.
FilePlaces filePlacesFor(const std::string& executablePath, const PlaceFacts& facts);

// The folder for a user's files under the XDG base directory rules: $XDG_DATA_HOME/vexo-alarm,
// else <home>/.local/share/vexo-alarm with home from $HOME, else the account's home. A value that
// is empty or not absolute is passed over; empty when none is left.
std::string userFilesFolder(
    std::string_view xdgDataHome, std::string_view home, std::string_view accountHome);

} // namespace vexo
