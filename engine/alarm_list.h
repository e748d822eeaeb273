#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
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
// What a one-line field keeps of text typed or pasted into it (UTF-8): the text up to its first
// line break, without NUL and the other control characters (C0, DEL and C1), each tab turned
// into a space. So an edit keeps its alarm on one line of the alarms file.
std::string singleLineText(std::string_view typed);

// Reading or deleting past the end of the list, with the list index in the message.
class ListIndexError : public std::out_of_range {
public:
    explicit ListIndexError(long long index);
};

// The ordered alarm list, and the rows and cells the grid shows of it: row 0 is the title row,
// rows 1..n the entries, and while there are no entries one blank row that is no entry.
//
// The lines lie back to back in one buffer, with the end of each kept as a 32-bit offset: a huge
// file costs its own bytes plus four per line, where a string per line would cost 32 bytes for
// every empty one. Editing a line moves the lines after it, which only a huge list notices.
class AlarmList {
public:
    static constexpr int kColumnCount = 3;

    AlarmList() = default;
    // Mostly for tests and small lists: one entry per string.
    AlarmList(const std::vector<std::string>& lines);
    AlarmList(std::initializer_list<std::string_view> lines);

    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    // A copy of every line, for tests and small lists.
    std::vector<std::string> lines() const;
    // Room for this many lines holding this many bytes in all, so that a load allocates once.
    void reserve(std::size_t lineCount, std::size_t byteCount);

    void setLines(const std::vector<std::string>& lines);
    void append(std::string_view line);
    // index counts from 0; throws ListIndexError when out of range. The view lasts until the
    // list changes.
    std::string_view line(std::size_t index) const;
    void setLine(std::size_t index, std::string_view line);
    void remove(std::size_t index);

    // n + 1 rows for n entries, 2 while there are none.
    int rowCount() const;
    // Throws ListIndexError for a row at or beyond the row count, or a negative one.
    std::string_view cell(int column, int row) const;
    // The row shows an entry (not the title row, not the blank row).
    bool isEntryRow(int row) const;

    // Removes every entry whose message is empty, keeping the order of the rest.
    void purge();

    friend bool operator==(const AlarmList&, const AlarmList&) = default;

private:
    std::size_t startOf(std::size_t index) const { return index == 0 ? 0 : m_ends[index - 1]; }
    // Throws std::length_error when the buffer would outgrow its offsets.
    void checkGrowth(std::size_t added) const;

    std::string m_bytes;
    std::vector<std::uint32_t> m_ends;
};

// Column captions of the title row.
std::string_view columnTitle(int column);

} // namespace vexo
