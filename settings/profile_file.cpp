#include "settings/profile_file.h"

#include "engine/alarm_lines.h"
#include "files/whole_file.h"
#include "settings/int_text.h"

#include <cerrno>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace vexo {

namespace {

    // One line of the file as it stands: where its text begins, how long the text is and how many
    // bytes of line end follow it (0 for a last line without an end).
    struct Line {
        std::size_t start;
        std::size_t length;
        std::size_t endLength;
        std::size_t next() const { return start + length + endLength; }
    };

    // CR LF, LF and a lone CR each end a line, so a file edited on any system reads the same.
    std::vector<Line> splitFile(std::string_view bytes)
    {
        std::vector<Line> lines;
        std::size_t start = 0;
        std::size_t i = 0;
        while (i < bytes.size()) {
            const std::size_t endLength = lineEndLength(bytes, i);
            if (endLength == 0) {
                ++i;
                continue;
            }
            lines.push_back({ start, i - start, endLength });
            i += endLength;
            start = i;
        }
        if (start < bytes.size())
            lines.push_back({ start, bytes.size() - start, 0 });
        return lines;
    }

    bool isBlank(char c)
    {
        return c == ' ' || c == '\t';
    }

    std::string_view trim(std::string_view text)
    {
        while (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isBlank(text.back()))
            text.remove_suffix(1);
        return text;
    }

    char foldCase(char c)
    {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }

    // "[name]" after optional white space; anything after the first "]" is ignored.
    std::optional<std::string_view> sectionName(std::string_view text)
    {
        text = trim(text);
        if (text.empty() || text.front() != '[')
            return std::nullopt;
        std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        return trim(text.substr(1, close - 1));
    }

    // A key line is any other line holding an "="; the key is what stands before the first "=".
    // Comment lines need no rule of their own: ";Key=1" names the key ";Key", which no read asks
    // for.
    struct KeyLine {
        std::string_view key;
        std::string_view value;
    };
    std::optional<KeyLine> keyLine(std::string_view text)
    {
        std::size_t eq = text.find('=');
        if (eq == std::string_view::npos)
            return std::nullopt;
        return KeyLine { trim(text.substr(0, eq)), trim(text.substr(eq + 1)) };
    }

    // Where a section and a key stand in the file. The first section of the name and, within it,
    // the first key of the name count; later repetitions are left alone by reads and writes alike.
    struct Location {
        std::optional<std::size_t> section; // index of the section line
        std::optional<std::size_t> key; // index of the key line
        std::size_t lastFilled = 0; // last line of the section that is not blank
    };
    Location locate(std::string_view bytes, const std::vector<Line>& lines,
        std::string_view section, std::string_view key)
    {
        Location where;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string_view text = bytes.substr(lines[i].start, lines[i].length);
            std::optional<std::string_view> name = sectionName(text);
            if (!where.section) {
                if (name && sameProfileName(*name, section)) {
                    where.section = i;
                    where.lastFilled = i;
                }
                continue;
            }
            if (name)
                break; // the next section ends ours
            if (!trim(text).empty())
                where.lastFilled = i;
            if (!where.key) {
                std::optional<KeyLine> line = keyLine(text);
                if (line && sameProfileName(line->key, key))
                    where.key = i;
            }
        }
        return where;
    }

} // namespace

bool sameProfileName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    }
    return true;
}

ProfileFile::ProfileFile(std::string path, Writes writes)
    : m_path(std::move(path))
    , m_writes(writes)
{
}

std::string ProfileFile::readString(
    std::string_view section, std::string_view key, std::string_view fallback) const
{
    std::optional<std::string> bytes = m_pending;
    try {
        if (!bytes)
            bytes = readFileIfThere(m_path);
    } catch (const std::exception&) {
        // A file that cannot be read is as good as a missing one: reads never fail.
    }
    if (!bytes)
        return std::string(fallback);
    std::vector<Line> lines = splitFile(*bytes);
    Location where = locate(*bytes, lines, section, key);
    if (!where.key)
        return std::string(fallback);
    const Line& line = lines[*where.key];
    std::string_view value
        = keyLine(std::string_view(*bytes).substr(line.start, line.length))->value;
    // Quotes around a value are kept: they may be part of a message, and a value must read back
    // as it was written.
    return std::string(value.substr(0, kMaxValue));
}

std::int32_t ProfileFile::readInteger(
    std::string_view section, std::string_view key, std::int32_t fallback) const
{
    return parseIntText(readString(section, key, "")).value_or(fallback);
}

bool ProfileFile::readBool(std::string_view section, std::string_view key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

namespace {

    // The file's bytes after writing value under section and key.
    std::string withValue(const std::string& bytes, std::string_view section, std::string_view key,
        std::string_view value)
    {
        // The value goes in as its bytes. A CR or LF in it would end the line early and the rest
        // would read as a line of its own; the values written here are the settings of one window
        // and an alarm message, which come from single lines and carry no line end.
        std::vector<Line> lines = splitFile(bytes);
        Location where = locate(bytes, lines, section, key);

        std::string out;
        out.reserve(bytes.size() + section.size() + key.size() + value.size() + 8);
        if (where.key) {
            // The key keeps its line and its name as the file spells it; the line is written anew
            // as name, "=" and value, with the blanks around the name gone and a CR LF end.
            const Line& line = lines[*where.key];
            std::string_view text = std::string_view(bytes).substr(line.start, line.length);
            out.append(bytes, 0, line.start);
            out += keyLine(text)->key;
            out += '=';
            out += value;
            out += kLineEnd;
            out.append(bytes, line.next());
        } else if (where.section) {
            // A new key follows the last line of its section that is not blank, so blank lines
            // that set off the next section stay where they are.
            const Line& line = lines[where.lastFilled];
            out.append(bytes, 0, line.next());
            if (line.endLength == 0)
                out += kLineEnd;
            out += key;
            out += '=';
            out += value;
            out += kLineEnd;
            out.append(bytes, line.next());
        } else {
            out = bytes;
            if (!out.empty() && out.back() != '\n' && out.back() != '\r')
                out += kLineEnd;
            out += '[';
            out += section;
            out += ']';
            out += kLineEnd;
            out += key;
            out += '=';
            out += value;
            out += kLineEnd;
        }
        return out;
    }

} // namespace

void ProfileFile::writeString(
    std::string_view section, std::string_view key, std::string_view value)
{
    try {
        if (m_writes == Writes::OnFlush) {
            if (!m_pending)
                m_pending = readFileIfThere(m_path).value_or(std::string());
            *m_pending = withValue(*m_pending, section, key, value);
            return;
        }
        replaceWholeFile(m_path,
            withValue(readFileIfThere(m_path).value_or(std::string()), section, key, value));
    } catch (const std::exception& e) {
        // The caller learns that the file could not be written, as the system's own profile
        // functions would tell it; why is kept for the log.
        throw EIniFileException("Unable to write to " + m_path, e.what());
    }
}

void ProfileFile::flush()
{
    if (!m_pending)
        return;
    try {
        replaceWholeFile(m_path, *m_pending);
    } catch (const std::exception& e) {
        throw EIniFileException("Unable to write to " + m_path, e.what());
    }
    m_pending.reset();
}

void ProfileFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    writeString(section, key, std::to_string(value));
}

void ProfileFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

} // namespace vexo
