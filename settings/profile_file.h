#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vexo {

// A write to the settings file that the system refused.
class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A profile (INI) file: sections in square brackets, "key=value" lines, CR LF line ends.
// Names match without regard to letter case; values are trimmed of white space at both ends and
// read as at most 2047 bytes. A write keeps every other line byte for byte, updates an existing
// key in place, appends a new key at the end of its section, creates a missing section and file,
// and replaces the file atomically. Each call reads or writes the file afresh; nothing is held
// open between calls.
class ProfileFile {
public:
    static constexpr std::size_t kMaxValue = 2047;

    explicit ProfileFile(std::string path);
    const std::string& path() const { return m_path; }

    std::string readString(std::string_view section, std::string_view key,
        std::string_view fallback) const;
    // Through parseIntText; fallback when the key is missing or holds no integer.
    std::int32_t readInteger(std::string_view section, std::string_view key,
        std::int32_t fallback) const;
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    // Throw EIniFileException("Unable to write to <path>") when the file cannot be written.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    void writeBool(std::string_view section, std::string_view key, bool value);

private:
    std::string m_path;
};

} // namespace vexo
