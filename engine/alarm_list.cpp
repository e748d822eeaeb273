#include "engine/alarm_list.h"

#include <algorithm>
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

ListIndexError::ListIndexError(long long index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")")
{
}

const std::string& AlarmList::line(std::size_t index) const
{
    if (index >= m_lines.size())
        throw ListIndexError(static_cast<long long>(index));
    return m_lines[index];
}

void AlarmList::setLine(std::size_t index, std::string line)
{
    if (index >= m_lines.size())
        throw ListIndexError(static_cast<long long>(index));
    m_lines[index] = std::move(line);
}

void AlarmList::remove(std::size_t index)
{
    if (index >= m_lines.size())
        throw ListIndexError(static_cast<long long>(index));
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
}

int AlarmList::rowCount() const
{
    // The grid counts rows in an int; a list beyond that cannot be shown anyway.
    return m_lines.empty() ? 2 : static_cast<int>(m_lines.size()) + 1;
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
    if (m_lines.empty())
        return {}; // the blank row
    const std::string& text = m_lines[static_cast<std::size_t>(row) - 1];
    return column == 0 ? lineKey(text) : lineMessage(text);
}

bool AlarmList::isEntryRow(int row) const
{
    return row >= 1 && static_cast<std::size_t>(row) <= m_lines.size();
}

void AlarmList::purge()
{
    std::erase_if(m_lines, [](const std::string& text) { return lineMessage(text).empty(); });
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
