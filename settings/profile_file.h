#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vexo {

// A write to the settings file that the system refused.
class EIniFileException : public std::runtime_error {
public:
    explicit EIniFileException(const std::string& message, std::string reason = {})
        : std::runtime_error(message)
        , m_reason(std::move(reason))
    {
    }
    // What the system said, for the log; the message is what a user may see.
    const std::string& reason() const { return m_reason; }

private:
    std::string m_reason;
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

    // Immediate: every write replaces the file. OnFlush: writes collect in memory, reads see
    // them, and flush() replaces the file once, so that a crash in between leaves the old file
    // whole rather than some keys new and others old.
    enum class Writes { Immediate, OnFlush };

    explicit ProfileFile(std::string path, Writes writes = Writes::Immediate);
    const std::string& path() const { return m_path; }

    std::string readString(
        std::string_view section, std::string_view key, std::string_view fallback) const;
    // Through parseIntText; fallback when the key is missing or holds no integer.
    std::int32_t readInteger(
        std::string_view section, std::string_view key, std::int32_t fallback) const;
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    // Throw EIniFileException("Unable to write to <path>") when the file cannot be written.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    void writeBool(std::string_view section, std::string_view key, bool value);
    // Writes what OnFlush collected; throws EIniFileException as a write does.
    void flush();

private:
    std::string m_path;
    Writes m_writes;
    std::optional<std::string> m_pending;
};

// Whether two section or key names match: without regard to letter case, where only ASCII letters
// fold, as every byte is a character of its own.
bool sameProfileName(std::string_view a, std::string_view b);

} // namespace vexo
