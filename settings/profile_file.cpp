// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/profile_file.h"

#include "engine/alarm_lines.h"
#include "engine/utf8.h"
#include "files/whole_file.h"
#include "settings/int_text.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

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

    // The line that begins at start, which lies inside bytes. CR LF, LF and a lone CR each end a
    // line, so a file edited on any system reads the same. The file is walked a line at a time
    // and never split into a list: a file of nothing but line ends costs no more than its bytes.
    Line lineAt(std::string_view bytes, std::size_t start)
    {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            return { start, bytes.size() - start, 0 };
        return { start, end - start, lineEndLength(bytes, end) };
    }

    std::string_view textOf(std::string_view bytes, const Line& line)
    {
        return bytes.substr(line.start, line.length);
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

    // A value as a read returns it. Quotes around a value are kept: they may be part of a message,
    // and a value must read back as it was written.
    std::string readValue(std::string_view value)
    {
        return std::string(trim(value).substr(0, kMaxProfileValue));
    }

    // The first section of the name and, within it, the first line of each key count; later
    // repetitions are left alone by reads and writes alike. found[i] is the value of keys[i].
    template <typename Keys>
    void findValues(std::string_view bytes, std::string_view section, const Keys& keys,
        std::vector<std::optional<std::string_view>>& found)
    {
        found.assign(keys.size(), std::nullopt);
        std::size_t missing = keys.size();
        bool inSection = false;
        for (std::size_t at = 0; at < bytes.size() && missing > 0;) {
            const Line line = lineAt(bytes, at);
            at = line.next();
            const std::string_view text = textOf(bytes, line);
            if (std::optional<std::string_view> name = sectionName(text)) {
                if (inSection)
                    return; // the next section ends ours
                inSection = sameProfileName(*name, section);
                continue;
            }
            if (!inSection)
                continue;
            std::optional<KeyLine> key = keyLine(text);
            if (!key)
                continue;
            std::size_t i = 0;
            for (const std::string_view asked : keys) {
                if (!found[i] && sameProfileName(key->key, asked)) {
                    found[i] = key->value;
                    --missing;
                    break;
                }
                ++i;
            }
        }
    }

    void appendKey(std::string& out, std::string_view key, std::string_view value)
    {
        out += key;
        out += '=';
        out += value;
        out += kLineEnd;
    }

    // The file's bytes after writing every collected key, in one pass. The result is byte for byte
    // what writing the keys one after another leaves:
    // - an existing key keeps its line and its name as the file spells it; the line is written
    //   anew as name, "=" and value, with the blanks around the name gone and a CR LF end;
    // - new keys follow the last line of their section that is not blank, in the order of their
    //   first write, so blank lines that set off the next section stay where they are;
    // - missing sections follow at the end, in the order of their first write.
    // The values go in as their bytes. A CR or LF in one would end the line early and the rest
    // would read as a line of its own; the values written here are the settings of one window and
    // an alarm message, which come from single lines and carry no line end.
    std::string withValues(std::string_view bytes, const std::vector<ProfileFile::Section>& writes)
    {
        std::size_t extra = 0;
        for (const ProfileFile::Section& section : writes) {
            extra += section.name.size() + 4;
            for (const auto& [key, value] : section.keys)
                extra += key.size() + value.size() + 3;
        }
        std::string out;
        out.reserve(bytes.size() + extra + 2);

        std::vector<bool> sectionSeen(writes.size(), false);
        std::vector<std::vector<bool>> keyDone;
        for (const ProfileFile::Section& section : writes)
            keyDone.emplace_back(section.keys.size(), false);

        // The section being rewritten, whether its last filled line so far has a line end, and
        // where the blank lines after that line begin (npos: none so far).
        std::optional<std::size_t> current;
        bool filledEnded = true;
        std::size_t blanks = std::string_view::npos;
        auto endSection = [&](std::size_t at) {
            if (!current)
                return;
            const ProfileFile::Section& section = writes[*current];
            for (std::size_t k = 0; k < section.keys.size(); ++k) {
                if (keyDone[*current][k])
                    continue;
                if (!filledEnded)
                    out += kLineEnd;
                filledEnded = true;
                appendKey(out, section.keys[k].first, section.keys[k].second);
                keyDone[*current][k] = true;
            }
            if (blanks != std::string_view::npos)
                out.append(bytes.substr(blanks, at - blanks));
            blanks = std::string_view::npos;
            current.reset();
        };

        for (std::size_t at = 0; at < bytes.size();) {
            const Line line = lineAt(bytes, at);
            at = line.next();
            const std::string_view text = textOf(bytes, line);
            const std::string_view whole = bytes.substr(line.start, line.next() - line.start);
            if (std::optional<std::string_view> name = sectionName(text)) {
                endSection(line.start);
                for (std::size_t s = 0; s < writes.size(); ++s) {
                    if (!sectionSeen[s] && sameProfileName(*name, writes[s].name)) {
                        sectionSeen[s] = true;
                        current = s;
                        filledEnded = line.endLength != 0;
                        break;
                    }
                }
                out += whole;
                continue;
            }
            if (!current) {
                out += whole;
                continue;
            }
            if (trim(text).empty()) {
                if (blanks == std::string_view::npos)
                    blanks = line.start;
                continue;
            }
            // A filled line: the blank lines before it stay where they are.
            if (blanks != std::string_view::npos)
                out.append(bytes.substr(blanks, line.start - blanks));
            blanks = std::string_view::npos;
            std::optional<std::size_t> written;
            std::optional<KeyLine> key = keyLine(text);
            if (key) {
                const ProfileFile::Section& section = writes[*current];
                for (std::size_t k = 0; k < section.keys.size(); ++k) {
                    if (!keyDone[*current][k] && sameProfileName(key->key, section.keys[k].first)) {
                        written = k;
                        break;
                    }
                }
            }
            if (written) {
                appendKey(out, key->key, writes[*current].keys[*written].second);
                keyDone[*current][*written] = true;
                filledEnded = true;
            } else {
                out += whole;
                filledEnded = line.endLength != 0;
            }
        }
        endSection(bytes.size());

        bool ended = out.empty() || out.back() == '\n' || out.back() == '\r';
        for (std::size_t s = 0; s < writes.size(); ++s) {
            if (sectionSeen[s])
                continue;
            if (!ended)
                out += kLineEnd;
            ended = true;
            out += '[';
            out += writes[s].name;
            out += ']';
            out += kLineEnd;
            for (const auto& [key, value] : writes[s].keys)
                appendKey(out, key, value);
        }
        return out;
    }

    // The file's bytes, or none for a file that is not there. Throws FileError for one that cannot
    // be read or is larger than a profile file may be.
    std::optional<std::string> readProfileFile(const std::string& path)
    {
        return readFileIfThere(path, kMaxProfileFileSize);
    }

    // The bytes of a file that the next load will read; a larger one is refused before it is
    // written, and the old file stays.
    const std::string& loadable(const std::string& bytes)
    {
        if (bytes.size() > kMaxProfileFileSize)
            throw std::length_error("larger than " + std::to_string(kMaxProfileFileSize >> 20)
                + " MiB, more than a load takes in");
        return bytes;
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

ProfileSection::ProfileSection(
    std::string_view bytes, std::string_view section, std::initializer_list<std::string_view> keys)
{
    std::vector<std::optional<std::string_view>> found;
    findValues(bytes, section, keys, found);
    m_values.reserve(keys.size());
    std::size_t i = 0;
    for (const std::string_view key : keys) {
        m_values.emplace_back(std::string(key),
            found[i] ? std::optional<std::string>(readValue(*found[i])) : std::nullopt);
        ++i;
    }
}

const std::optional<std::string>* ProfileSection::find(std::string_view key) const
{
    for (const auto& [name, value] : m_values) {
        if (sameProfileName(name, key))
            return &value;
    }
    return nullptr;
}

std::string ProfileSection::readString(std::string_view key, std::string_view fallback) const
{
    const std::optional<std::string>* value = find(key);
    return value && *value ? **value : std::string(fallback);
}

std::int32_t ProfileSection::readInteger(std::string_view key, std::int32_t fallback) const
{
    return parseIntText(readString(key, "")).value_or(fallback);
}

bool ProfileSection::readBool(std::string_view key, bool fallback) const
{
    return readInteger(key, fallback ? 1 : 0) != 0;
}

ProfileFile::ProfileFile(std::string path, Writes writes)
    : m_path(std::move(path))
    , m_writes(writes)
{
}

std::string ProfileFile::readString(
    std::string_view section, std::string_view key, std::string_view fallback) const
{
    for (const Section& pending : m_pending) {
        if (!sameProfileName(pending.name, section))
            continue;
        for (const auto& [name, value] : pending.keys) {
            if (sameProfileName(name, key))
                return readValue(value);
        }
    }
    std::optional<std::string> bytes;
    try {
        bytes = readProfileFile(m_path);
    } catch (const std::exception&) {
        // A file that cannot be read is as good as a missing one: reads never fail.
    }
    if (!bytes)
        return std::string(fallback);
    std::vector<std::optional<std::string_view>> found;
    findValues(*bytes, section, std::initializer_list<std::string_view> { key }, found);
    return found[0] ? readValue(*found[0]) : std::string(fallback);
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

void ProfileFile::writeString(
    std::string_view section, std::string_view key, std::string_view value)
{
    // A read returns no more than kMaxValue bytes: the rest would only grow the file towards the
    // size that a load refuses. What is kept ends on a whole character, so the value read back
    // at the next start is no broken text.
    if (value.size() > kMaxValue)
        value = value.substr(0, wholeCharacterStart(value, kMaxValue));
    if (m_writes == Writes::OnFlush) {
        // A later write of a key replaces the value of the earlier one; the name keeps the
        // spelling of the first, as the line written for it would.
        Section* into = nullptr;
        for (Section& pending : m_pending) {
            if (sameProfileName(pending.name, section))
                into = &pending;
        }
        if (!into)
            into = &m_pending.emplace_back(Section { std::string(section), {} });
        for (auto& [name, old] : into->keys) {
            if (sameProfileName(name, key)) {
                old = value;
                return;
            }
        }
        into->keys.emplace_back(std::string(key), std::string(value));
        return;
    }
    try {
        const std::vector<Section> one { Section {
            std::string(section), { { std::string(key), std::string(value) } } } };
        replaceWholeFile(
            m_path, loadable(withValues(readProfileFile(m_path).value_or(std::string()), one)));
    } catch (const std::exception& e) {
        // The caller learns that the file could not be written, as the system's own profile
        // functions would tell it; why is kept for the log.
        throw EIniFileException("Unable to write to " + m_path, e.what());
    }
}

void ProfileFile::keepOldAside(std::string suffix)
{
    m_keepOldAs = std::move(suffix);
}

bool ProfileFile::flush()
{
    if (m_pending.empty())
        return false;
    bool kept = false;
    try {
        ReplaceOptions options;
        options.keepOldAs = m_keepOldAs;
        const std::string old
            = m_keepOldAs.empty() ? readProfileFile(m_path).value_or(std::string()) : std::string();
        kept = replaceWholeFile(m_path, loadable(withValues(old, m_pending)), options);
    } catch (const std::exception& e) {
        throw EIniFileException("Unable to write to " + m_path, e.what());
    }
    m_pending.clear();
    m_keepOldAs.clear();
    return kept;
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
