// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/grid_state.h"

#include <algorithm>

namespace vexo {

namespace {

    // Row 0 is the fixed title row; the selection lives on the rows below it.
    int clampRow(const AlarmList& list, int row)
    {
        return std::clamp(row, 1, list.rowCount() - 1);
    }

    std::size_t indexOf(int row)
    {
        return static_cast<std::size_t>(row) - 1;
    }

} // namespace

GridState::GridState(AlarmList& list)
    : m_list(list)
{
    rememberOriginal();
}

void GridState::reset()
{
    m_row = 1;
    m_column = 1;
    rememberOriginal();
}

void GridState::rememberOriginal()
{
    m_original.assign(cellText());
    m_edited = false;
}

bool GridState::select(int row, int column)
{
    // The key column cannot be selected, so a key is never changed in place.
    if (column < 1)
        return false;
    column = std::min(column, AlarmList::kColumnCount - 1);
    int target = clampRow(m_list, row);

    bool removed = false;
    if (target != m_row && m_list.isEntryRow(m_row) && isEmptyEntry(m_list.line(indexOf(m_row)))) {
        // An empty entry goes when the selection leaves its row. The row the user pointed at below
        // it has moved up by one, and it is still the one selected.
        m_list.remove(indexOf(m_row));
        removed = true;
        if (target > m_row)
            --target;
        target = clampRow(m_list, target);
    }
    if (!removed && target == m_row && column == m_column)
        return false;
    m_row = target;
    m_column = column;
    rememberOriginal();
    return true;
}

std::string_view GridState::cellText() const
{
    return m_list.cell(m_column, m_row);
}

void GridState::editText(std::string_view text)
{
    // The same text again is no change, so a line without "=" keeps its form.
    if (text == cellText())
        return;
    if (m_list.isEntryRow(m_row)) {
        const std::size_t index = indexOf(m_row);
        // A line without "=" has an empty key, so it becomes "=" followed by the new text.
        m_list.setLine(index, composeLine(lineKey(m_list.line(index)), text));
    } else {
        // Typing on the blank row creates an entry with an empty key, which never fires.
        m_list.append(composeLine({}, text));
    }
    m_edited = true;
}

void GridState::escape()
{
    if (m_edited && m_list.isEntryRow(m_row)) {
        const std::size_t index = indexOf(m_row);
        m_list.setLine(index, composeLine(lineKey(m_list.line(index)), m_original));
        m_edited = false;
        return;
    }
    if (m_list.isEntryRow(m_row) && isEmptyEntry(m_list.line(indexOf(m_row)))) {
        m_list.remove(indexOf(m_row));
        m_row = clampRow(m_list, m_row);
        rememberOriginal();
    }
}

void GridState::deleteSelected()
{
    // The blank row is no entry: its list index, 0, is out of bounds.
    if (!m_list.isEntryRow(m_row))
        throw ListIndexError(static_cast<long long>(m_row) - 1);
    const int doomed = m_row;
    // The selection moves up first from the last row, unless it is the only entry. It does not
    // count as leaving the row: the entry it leaves is the one being deleted.
    if (m_row == m_list.rowCount() - 1 && m_list.size() > 1)
        --m_row;
    m_list.remove(indexOf(doomed));
    m_row = clampRow(m_list, m_row);
    rememberOriginal();
}

void GridState::addAlarm(std::string_view key, std::string_view message)
{
    std::string line = composeLine(key, message);
    if (m_list.isEntryRow(m_row) && isEmptyEntry(m_list.line(indexOf(m_row)))) {
        m_list.setLine(indexOf(m_row), std::move(line));
    } else {
        const bool wasBlank = m_list.empty();
        m_list.append(std::move(line));
        // The blank row now shows the new entry; any other selected cell is untouched.
        if (!wasBlank)
            return;
    }
    // The selected cell now shows the new message, and Escape returns to it.
    rememberOriginal();
}

bool isAcceptableMessage(std::string_view message)
{
    return message != "" && message != " " && message != "Text";
}

} // namespace vexo
