// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/whole_file.h"

#include <string>
#include <string_view>

namespace vexo {

// The folder of the executable, including its final "/", followed by "Alarms.alm".
std::string alarmsFilePath(std::string_view executablePath);

// Where a file that could not be loaded is kept at the save, beside the new one.
inline constexpr char kKeptAsideSuffix[] = ".bak";

// The bytes of the alarms file, by readWholeFile's rules; throws FileError when it cannot.
std::string loadAlarmsFile(const std::string& path);
// Replaces the file atomically with bytes; throws FileError naming the file and the reason, also
// for more bytes than loadAlarmsFile takes in (the old file then stays as it is).
// keepOldAside keeps the file that is there under its name with kKeptAsideSuffix (the save after
// a failed load must not destroy what the user had); true when it did.
bool saveAlarmsFile(const std::string& path, std::string_view bytes, bool keepOldAside = false);

} // namespace vexo
