#pragma once

#include "engine/alarm_list.h"
#include "engine/whole_file.h"

#include <string>
#include <string_view>

namespace vexo {

// CR, LF and the pair CR LF each end a line; LF CR is two line ends with an empty line between.
// The first NUL ends the text. A last line without an end is a line; an empty text has none.
AlarmList splitLines(std::string_view bytes);
// Every line followed by CR LF; no lines give no bytes.
std::string joinLines(const AlarmList& lines);

// The folder of the executable, including its final "/", followed by "Alarms.alm".
std::string alarmsFilePath(std::string_view executablePath);

// Where a file that could not be loaded is kept at the save, beside the new one.
inline constexpr char kKeptAsideSuffix[] = ".bak";

// Reads and splits the whole file by readWholeFile's rules; throws FileError when it cannot.
AlarmList loadAlarmsFile(const std::string& path);
// Replaces the file atomically with the joined lines; throws FileError naming the file and the
// reason. keepOldAside keeps the file that is there under its name with kKeptAsideSuffix (the
// save after a failed load must not destroy what the user had); true when it did.
bool saveAlarmsFile(const std::string& path, const AlarmList& lines, bool keepOldAside = false);

} // namespace vexo
