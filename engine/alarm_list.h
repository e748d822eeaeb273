// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/key_index.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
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
// The lines lie back to back in one buffer; a second buffer holds the length of each line in a
// variable number of bytes (one for a line shorter than 128 bytes), and a small index keeps where
// every block of kBlockLines lines starts in both. A huge file so costs its own bytes plus about
// one byte per line, where a string per line would cost 32 bytes for every empty one, and a
// 32-bit offset per line four. A line is found from the start of its block, so reading one line
// steps over at most kBlockLines - 1 lengths; forEachLine() reads them all in one pass. Editing a
// line moves the lines after it, which only a huge list notices.
//
// Every change keeps an index of the keys (KeyIndex) up to date, so that the clock tick can ask
// whether any line holds a key without reading the lines.
class AlarmList {
public:
    static constexpr int kColumnCount = 3;
    static constexpr std::size_t kBlockLines = 64;

    AlarmList() = default;
    // Mostly for tests and small lists: one entry per string.
    AlarmList(const std::vector<std::string>& lines);
    AlarmList(std::initializer_list<std::string_view> lines);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Room for this many lines holding this many bytes in all, so that a load allocates once.
    void reserve(std::size_t lineCount, std::size_t byteCount);

    void setLines(const std::vector<std::string>& lines);
    void append(std::string_view line);
    // index counts from 0; throws ListIndexError when out of range. The view lasts until the
    // list changes.
    std::string_view line(std::size_t index) const;
    void setLine(std::size_t index, std::string_view line);
    void remove(std::size_t index);
    // Calls visit(index, line) for every line in order. visit must not change the list.
    template <typename Visit> void forEachLine(Visit&& visit) const;

    // Some line may have key as its key (see KeyIndex): no line does when this is false.
    bool mayHoldKey(std::string_view key) const { return m_keys.mayHold(key); }
    const KeyIndex& keys() const { return m_keys; }
    // The index of the last line whose key is key. Reads the lines, from the last one back, only
    // when the index holds the key.
    std::optional<std::size_t> lastWithKey(std::string_view key) const;

    // n + 1 rows for n entries, 2 while there are none.
    int rowCount() const;
    // Throws ListIndexError for a row at or beyond the row count, or a negative one.
    std::string_view cell(int column, int row) const;
    // The row shows an entry (not the title row, not the blank row).
    bool isEntryRow(int row) const;

    // Removes every entry whose message is empty, keeping the order of the rest.
    void purge();

    // The same lines; how the index of keys lies in memory does not count.
    friend bool operator==(const AlarmList& a, const AlarmList& b)
    {
        return a.m_size == b.m_size && a.m_text == b.m_text && a.m_lengths == b.m_lengths;
    }

private:
    // Where a line starts in the text buffer and in the length buffer.
    struct Place {
        std::uint32_t text = 0;
        std::uint32_t length = 0;
        friend bool operator==(const Place&, const Place&) = default;
    };
    // A line's place, its length and how many bytes that length takes.
    struct Found {
        Place place;
        std::uint32_t size;
        std::uint32_t lengthBytes;
    };

    // Reads the length stored at pos, and moves pos past it.
    static std::uint32_t readLength(const std::string& lengths, std::size_t& pos);
    static void writeLength(std::string& out, std::uint32_t length);
    Found find(std::size_t index) const;
    // Throws std::length_error when a buffer would outgrow its 32-bit places.
    void checkGrowth(std::size_t addedText, std::size_t addedLengths) const;

    std::string m_text;
    std::string m_lengths;
    std::vector<Place> m_blocks;
    std::size_t m_size = 0;
    KeyIndex m_keys;
};

template <typename Visit> void AlarmList::forEachLine(Visit&& visit) const
{
    std::size_t text = 0;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < m_size; ++i) {
        const std::uint32_t size = readLength(m_lengths, pos);
        visit(i, std::string_view(m_text).substr(text, size));
        text += size;
    }
}

inline std::uint32_t AlarmList::readLength(const std::string& lengths, std::size_t& pos)
{
    // Seven bits a byte, low bits first; a set high bit says another byte follows.
    std::uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(lengths[pos++]);
        value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
}

// Column captions of the title row.
std::string_view columnTitle(int column);

} // namespace vexo
