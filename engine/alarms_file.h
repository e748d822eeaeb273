#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// CR, LF and the pair CR LF each end a line; LF CR is two line ends with an empty line between.
// The first NUL ends the text. A last line without an end is a line; an empty text has none.
std::vector<std::string> splitLines(std::string_view bytes);
// Every line followed by CR LF; no lines give no bytes.
std::string joinLines(const std::vector<std::string>& lines);

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder of the executable, including its final "/", followed by "Alarms.alm".
std::string alarmsFilePath(std::string_view executablePath);

// Reads and splits the whole file; throws FileError when it cannot be opened or read.
std::vector<std::string> loadAlarmsFile(const std::string& path);
// Replaces the file atomically with the joined lines (a temporary file in the same folder,
// flushed, then renamed over it); throws FileError naming the file and the reason.
void saveAlarmsFile(const std::string& path, const std::vector<std::string>& lines);

// Writes bytes to path through a temporary file in the same folder and a rename, so that a crash
// leaves either the old file or the new one. A read-only file or folder makes it fail.
void replaceFileAtomically(const std::string& path, std::string_view bytes);

} // namespace vexo
