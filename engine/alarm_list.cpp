#include "engine/alarm_list.h"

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

std::vector<std::string> AlarmList::lines() const
{
    std::vector<std::string> copy;
    copy.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        copy.emplace_back(line(i));
    return copy;
}

void AlarmList::reserve(std::size_t lineCount, std::size_t byteCount)
{
    m_ends.reserve(lineCount);
    m_bytes.reserve(byteCount);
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

void AlarmList::checkGrowth(std::size_t added) const
{
    if (added > std::numeric_limits<std::uint32_t>::max() - m_bytes.size())
        throw std::length_error("the alarm list cannot hold more than 4 GiB of text");
}

void AlarmList::append(std::string_view line)
{
    checkGrowth(line.size());
    m_bytes.append(line);
    m_ends.push_back(static_cast<std::uint32_t>(m_bytes.size()));
}

std::string_view AlarmList::line(std::size_t index) const
{
    if (index >= size())
        throw ListIndexError(static_cast<long long>(index));
    const std::size_t start = startOf(index);
    return std::string_view(m_bytes).substr(start, m_ends[index] - start);
}

void AlarmList::setLine(std::size_t index, std::string_view text)
{
    const std::string_view old = line(index);
    // The new text may be a view into this very buffer, which the replace below moves.
    const std::string copy(text);
    if (copy.size() > old.size())
        checkGrowth(copy.size() - old.size());
    const std::size_t start = startOf(index);
    m_bytes.replace(start, old.size(), copy);
    // Unsigned arithmetic wraps, so a shorter line shifts the later ends down just as well.
    const auto shift = static_cast<std::uint32_t>(copy.size() - old.size());
    for (std::size_t i = index; i < size(); ++i)
        m_ends[i] += shift;
}

void AlarmList::remove(std::size_t index)
{
    const std::size_t length = line(index).size();
    m_bytes.erase(startOf(index), length);
    m_ends.erase(m_ends.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < size(); ++i)
        m_ends[i] -= static_cast<std::uint32_t>(length);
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

void AlarmList::purge()
{
    // One pass that slides the kept lines down over the purged ones.
    std::size_t kept = 0;
    std::size_t write = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < size(); ++i) {
        const std::size_t end = m_ends[i];
        const std::string_view text = std::string_view(m_bytes).substr(start, end - start);
        if (!lineMessage(text).empty()) {
            if (write != start)
                std::memmove(m_bytes.data() + write, m_bytes.data() + start, text.size());
            write += text.size();
            m_ends[kept++] = static_cast<std::uint32_t>(write);
        }
        start = end;
    }
    m_bytes.resize(write);
    m_ends.resize(kept);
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
