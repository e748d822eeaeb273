// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// The most a profile file may hold to be read or updated: room for five keys many times over, and
// a bound on what a planted or runaway file costs in memory and time at the load and the save.
inline constexpr std::size_t kMaxProfileFileSize = std::size_t { 1 } << 20;

// The longest value a read returns.
inline constexpr std::size_t kMaxProfileValue = 2047;

// The values that some keys of one section hold, found in one pass over a profile file's bytes by
// the rules of ProfileFile. Names match without regard to letter case.
class ProfileSection {
public:
    // Nothing found: every read gives its fallback.
    ProfileSection() = default;
    ProfileSection(std::string_view bytes, std::string_view section,
        std::initializer_list<std::string_view> keys);

    // The fallback for a key that is missing or was not asked for.
    std::string readString(std::string_view key, std::string_view fallback) const;
    std::int32_t readInteger(std::string_view key, std::int32_t fallback) const;
    bool readBool(std::string_view key, bool fallback) const;

private:
    const std::optional<std::string>* find(std::string_view key) const;

    std::vector<std::pair<std::string, std::optional<std::string>>> m_values;
};

// A profile (INI) file: sections in square brackets, "key=value" lines, CR LF line ends.
// Names match without regard to letter case; values are trimmed of white space at both ends and
// read as at most 2047 bytes. A write keeps every other line byte for byte, updates an existing
// key in place, appends a new key at the end of its section, creates a missing section and file,
// and replaces the file atomically. Nothing is held open between calls.
//
// Section names hold no "]" and key names no "=" nor a leading "["; neither has a line end or
// white space at either end. Values hold no line end.
//
// A file larger than kMaxProfileFileSize is neither read nor updated: reads give their fallback
// and writes fail. So what is written can be read back: a value longer than a read returns is
// written as its start, at most kMaxValue bytes ending on a whole character, and a write that
// would make the file larger than kMaxProfileFileSize fails and leaves the file as it was.
class ProfileFile {
public:
    static constexpr std::size_t kMaxValue = kMaxProfileValue;

    // Immediate: every write reads and replaces the file. OnFlush: writes collect in memory, reads
    // see them, and flush() reads the file once, rewrites every collected key in one pass and
    // replaces the file once, so that a crash in between leaves the old file whole rather than
    // some keys new and others old.
    enum class Writes { Immediate, OnFlush };

    explicit ProfileFile(std::string path, Writes writes = Writes::Immediate);
    const std::string& path() const { return m_path; }

    // Each read reads the file afresh (after what OnFlush collected).
    std::string readString(
        std::string_view section, std::string_view key, std::string_view fallback) const;
    std::int32_t readInteger(
        std::string_view section, std::string_view key, std::int32_t fallback) const;
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    // Throw EIniFileException("Unable to write to <path>") when the file cannot be written.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    void writeBool(std::string_view section, std::string_view key, bool value);

    // For the next flush: start from no file instead of the one there, and keep that one beside
    // the new file under its name with suffix. For a file that could not be loaded, so that the
    // save does not destroy what the user had.
    void keepOldAside(std::string suffix);
    // Writes what OnFlush collected, if anything; throws EIniFileException as a write does.
    // True when a file was kept aside.
    bool flush();

    // The writes collected for one section, in the order of their first write.
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };

private:
    std::string m_path;
    Writes m_writes;
    std::vector<Section> m_pending;
    std::string m_keepOldAs;
};

// Whether two section or key names match: without regard to letter case, where only ASCII letters
// fold, as every byte is a character of its own.
bool sameProfileName(std::string_view a, std::string_view b);

} // namespace vexo
