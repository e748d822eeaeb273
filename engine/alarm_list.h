#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// An alarm entry is one line of 8-bit text: the key before its first "=", the message after it.
// A line without "=" has an empty key and is all message.
std::string_view lineKey(std::string_view line);
std::string_view lineMessage(std::string_view line);
// Key and message both empty: an empty line or exactly "=".
bool isEmptyEntry(std::string_view line);
std::string composeLine(std::string_view key, std::string_view message);

// Reading or deleting past the end of the list, with the list index in the message.
class ListIndexError : public std::out_of_range {
public:
    explicit ListIndexError(long long index);
};

// The ordered alarm list, and the rows and cells the grid shows of it: row 0 is the title row,
// rows 1..n the entries, and while there are no entries one blank row that is no entry.
class AlarmList {
public:
    static constexpr int kColumnCount = 3;

    const std::vector<std::string>& lines() const { return m_lines; }
    std::size_t size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }

    void setLines(std::vector<std::string> lines) { m_lines = std::move(lines); }
    void append(std::string line) { m_lines.push_back(std::move(line)); }
    // index counts from 0; throws ListIndexError when out of range.
    const std::string& line(std::size_t index) const;
    void setLine(std::size_t index, std::string line);
    void remove(std::size_t index);

    // n + 1 rows for n entries, 2 while there are none.
    int rowCount() const;
    // Throws ListIndexError for a row at or beyond the row count, or a negative one.
    std::string_view cell(int column, int row) const;
    // The row shows an entry (not the title row, not the blank row).
    bool isEntryRow(int row) const;

    // Removes every entry whose message is empty, keeping the order of the rest.
    void purge();

private:
    std::vector<std::string> m_lines;
};

// Column captions of the title row.
std::string_view columnTitle(int column);

} // namespace vexo
