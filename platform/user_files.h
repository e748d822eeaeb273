// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/file_places.h"

#include <string>

namespace vexo {

// Where an administrator puts the starting files for every user of a program installed in a
// system folder (the first of the XDG configuration folders, for the program).
inline constexpr char kSharedFilesFolder[] = "/etc/xdg/vexo-alarm";
// Where dpkg lists the files and folders of each package, one list per package.
inline constexpr char kDpkgInfoFolder[] = "/var/lib/dpkg/info";

// Whether one of dpkg's lists in infoFolder (*.list, a path a line) names path, a file or a
// folder that a package installed. dpkg names the root folder "/." in every list, which counts
// for no folder.
bool dpkgOwns(const std::string& path, const std::string& infoFolder = kDpkgInfoFolder);

// The machine's facts for filePlacesFor: this user's folder ($XDG_DATA_HOME/vexo-alarm or
// ~/.local/share/vexo-alarm), kSharedFilesFolder and dpkg's lists.
PlaceFacts systemPlaceFacts();

// Where the files of the program at executablePath live, by the rule of filePlacesFor on this
// machine.
FilePlaces filePlacesOnThisMachine(const std::string& executablePath);

} // namespace vexo
