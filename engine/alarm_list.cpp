// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/alarm_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace vexo {

std::string_view lineKey(std::string_view line)
{
    const auto eq = line.find('=');
    // A line without "=" is all message: its key is empty.
    return eq == std::string_view::npos ? std::string_view {} : line.substr(0, eq);
}

std::string_view lineMessage(std::string_view line)
{
    const auto eq = line.find('=');
    return eq == std::string_view::npos ? line : line.substr(eq + 1);
}

bool isEmptyEntry(std::string_view line)
{
    return line.empty() || line == "=";
}

std::string composeLine(std::string_view key, std::string_view message)
{
    std::string line;
    line.reserve(key.size() + 1 + message.size());
    line.append(key);
    line.push_back('=');
    line.append(message);
    return line;
}

std::string singleLineText(std::string_view typed)
{
    std::string text;
    text.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto byte = static_cast<unsigned char>(typed[i]);
        if (byte == '\r' || byte == '\n')
            break;
        if (byte == '\t') {
            text.push_back(' ');
        } else if (byte == 0xC2 && i + 1 < typed.size()
            && (static_cast<unsigned char>(typed[i + 1]) & 0xE0) == 0x80) {
            ++i; // U+0080..U+009F, the C1 controls
        } else if (byte >= 0x20 && byte != 0x7F) {
            text.push_back(typed[i]);
        }
    }
    return text;
}

ListIndexError::ListIndexError(long long index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")")
{
}

AlarmList::AlarmList(const std::vector<std::string>& lines)
{
    setLines(lines);
}

AlarmList::AlarmList(std::initializer_list<std::string_view> lines)
{
    for (const std::string_view line : lines)
        append(line);
}

void AlarmList::reserve(std::size_t lineCount, std::size_t byteCount)
{
    // Most lines are shorter than 128 bytes: one length byte each.
    m_lengths.reserve(lineCount);
    m_blocks.reserve(lineCount / kBlockLines + 1);
    m_text.reserve(byteCount);
}

void AlarmList::setLines(const std::vector<std::string>& lines)
{
    AlarmList list;
    std::size_t bytes = 0;
    for (const auto& text : lines)
        bytes += text.size();
    list.reserve(lines.size(), bytes);
    for (const auto& text : lines)
        list.append(text);
    *this = std::move(list);
}

void AlarmList::writeLength(std::string& out, std::uint32_t length)
{
    while (length >= 0x80) {
        out.push_back(static_cast<char>((length & 0x7F) | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<char>(length));
}

void AlarmList::checkGrowth(std::size_t addedText, std::size_t addedLengths) const
{
    constexpr std::size_t limit = std::numeric_limits<std::uint32_t>::max();
    if (addedText > limit - m_text.size() || addedLengths > limit - m_lengths.size())
        throw std::length_error("the alarm list cannot hold more than 4 GiB of text");
}

AlarmList::Found AlarmList::find(std::size_t index) const
{
    if (index >= size())
        throw ListIndexError(static_cast<long long>(index));
    Place place = m_blocks[index / kBlockLines];
    std::size_t pos = place.length;
    for (std::size_t i = index % kBlockLines; i != 0; --i)
        place.text += readLength(m_lengths, pos);
    place.length = static_cast<std::uint32_t>(pos);
    const std::uint32_t size = readLength(m_lengths, pos);
    return { place, size, static_cast<std::uint32_t>(pos - place.length) };
}

void AlarmList::append(std::string_view line)
{
    // A stored length takes at most five bytes.
    checkGrowth(line.size(), 5);
    if (m_size % kBlockLines == 0)
        m_blocks.push_back({ static_cast<std::uint32_t>(m_text.size()),
            static_cast<std::uint32_t>(m_lengths.size()) });
    m_keys.add(lineKey(line));
    m_text.append(line);
    writeLength(m_lengths, static_cast<std::uint32_t>(line.size()));
    ++m_size;
}

std::string_view AlarmList::line(std::size_t index) const
{
    const Found found = find(index);
    return std::string_view(m_text).substr(found.place.text, found.size);
}

void AlarmList::setLine(std::size_t index, std::string_view text)
{
    const Found old = find(index);
    // The new text may be a view into this very buffer, which the replace below moves.
    const std::string copy(text);
    checkGrowth(copy.size() > old.size ? copy.size() - old.size : 0, 5);
    std::string length;
    writeLength(length, static_cast<std::uint32_t>(copy.size()));
    m_keys.add(lineKey(copy));
    m_keys.remove(lineKey(std::string_view(m_text).substr(old.place.text, old.size)));
    m_text.replace(old.place.text, old.size, copy);
    m_lengths.replace(old.place.length, old.lengthBytes, length);
    // Unsigned arithmetic wraps, so a shorter line shifts the later blocks down just as well.
    const auto textShift = static_cast<std::uint32_t>(copy.size() - old.size);
    const auto lengthShift = static_cast<std::uint32_t>(length.size() - old.lengthBytes);
    for (std::size_t b = index / kBlockLines + 1; b < m_blocks.size(); ++b) {
        m_blocks[b].text += textShift;
        m_blocks[b].length += lengthShift;
    }
}

void AlarmList::remove(std::size_t index)
{
    const Found old = find(index);
    m_keys.remove(lineKey(std::string_view(m_text).substr(old.place.text, old.size)));
    m_text.erase(old.place.text, old.size);
    m_lengths.erase(old.place.length, old.lengthBytes);
    --m_size;
    // Every later block now starts one line further on: at what was its second line.
    const std::size_t blocks = (m_size + kBlockLines - 1) / kBlockLines;
    for (std::size_t b = index / kBlockLines + 1; b < blocks; ++b) {
        Place& place = m_blocks[b];
        place.text -= old.size;
        place.length -= old.lengthBytes;
        std::size_t pos = place.length;
        place.text += readLength(m_lengths, pos);
        place.length = static_cast<std::uint32_t>(pos);
    }
    m_blocks.resize(blocks);
}

std::optional<std::size_t> AlarmList::lastWithKey(std::string_view key) const
{
    if (!mayHoldKey(key))
        return std::nullopt;
    // Block by block from the end; in a block the lengths read forwards, the lines back.
    std::uint32_t sizes[kBlockLines];
    for (std::size_t block = m_blocks.size(); block-- > 0;) {
        const std::size_t first = block * kBlockLines;
        const std::size_t count = std::min(kBlockLines, m_size - first);
        std::size_t pos = m_blocks[block].length;
        std::size_t end = m_blocks[block].text;
        for (std::size_t i = 0; i < count; ++i) {
            sizes[i] = readLength(m_lengths, pos);
            end += sizes[i];
        }
        for (std::size_t i = count; i-- > 0;) {
            end -= sizes[i];
            if (lineKey(std::string_view(m_text).substr(end, sizes[i])) == key)
                return first + i;
        }
    }
    return std::nullopt;
}

int AlarmList::rowCount() const
{
    // The grid counts rows in an int; a list beyond that cannot be shown anyway.
    return empty() ? 2 : static_cast<int>(size()) + 1;
}

std::string_view AlarmList::cell(int column, int row) const
{
    // Rows are backed by list index row - 1, and the error names that index, as the list behind
    // the grid would: the blank row's Ctrl+Delete reads as index 0.
    if (row < 0 || row >= rowCount())
        throw ListIndexError(static_cast<long long>(row) - 1);
    if (column < 0)
        return {};
    if (row == 0)
        return columnTitle(column);
    if (empty())
        return {}; // the blank row
    const std::string_view text = line(static_cast<std::size_t>(row) - 1);
    return column == 0 ? lineKey(text) : lineMessage(text);
}

bool AlarmList::isEntryRow(int row) const
{
    return row >= 1 && static_cast<std::size_t>(row) <= size();
}

namespace {

    // Where the run of zero bytes that starts at from ends, a word at a time.
    std::size_t zeroRunEnd(const std::string& bytes, std::size_t from)
    {
        std::size_t pos = from;
        for (std::uint64_t word = 0; pos + sizeof word <= bytes.size(); pos += sizeof word) {
            std::memcpy(&word, bytes.data() + pos, sizeof word);
            if (word != 0)
                break;
        }
        while (pos < bytes.size() && bytes[pos] == 0)
            ++pos;
        return pos;
    }

} // namespace

void AlarmList::purge()
{
    // One pass that slides the kept lines and their lengths down over the purged ones; what is
    // written never overtakes what is still to be read.
    std::size_t kept = 0;
    std::size_t readText = 0;
    std::size_t readLengths = 0;
    std::size_t writeText = 0;
    std::size_t writeLengths = 0;
    for (std::size_t i = 0; i < m_size; ++i) {
        // An empty line's length is one zero byte, and no other length holds a zero byte, so a
        // run of zero bytes is a run of empty lines: dropped at once, a file of nothing but line
        // ends is closed in the time a scan of its lengths takes.
        if (m_lengths[readLengths] == 0) {
            const std::size_t end = zeroRunEnd(m_lengths, readLengths);
            m_keys.removeEmpty(end - readLengths);
            i += end - readLengths - 1;
            readLengths = end;
            continue;
        }
        const std::size_t lengthAt = readLengths;
        const std::uint32_t size = readLength(m_lengths, readLengths);
        const std::string_view text = std::string_view(m_text).substr(readText, size);
        if (!lineMessage(text).empty()) {
            if (kept % kBlockLines == 0)
                m_blocks[kept / kBlockLines] = { static_cast<std::uint32_t>(writeText),
                    static_cast<std::uint32_t>(writeLengths) };
            if (writeText != readText)
                std::memmove(m_text.data() + writeText, m_text.data() + readText, size);
            const std::size_t lengthBytes = readLengths - lengthAt;
            if (writeLengths != lengthAt)
                std::memmove(
                    m_lengths.data() + writeLengths, m_lengths.data() + lengthAt, lengthBytes);
            writeText += size;
            writeLengths += lengthBytes;
            ++kept;
        } else {
            m_keys.remove(lineKey(text));
        }
        readText += size;
    }
    m_text.resize(writeText);
    m_lengths.resize(writeLengths);
    m_blocks.resize((kept + kBlockLines - 1) / kBlockLines);
    m_size = kept;
}

std::string_view columnTitle(int column)
{
    switch (column) {
    case 0:
        return "Time";
    case 1:
        return "Message";
    case 2:
        return "Settings";
    default:
        return {};
    }
}

} // namespace vexo
