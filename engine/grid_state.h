// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/alarm_list.h"

#include <string>
#include <string_view>

namespace vexo {

// The selection and editing rules of the alarm grid, kept apart from any widget so that they can
// be tested on their own. Only columns 1 and above can be selected; every change to the selected
// cell is written into its entry at once; no key adds rows.
class GridState {
public:
    explicit GridState(AlarmList& list);

    int row() const { return m_row; }
    int column() const { return m_column; }
    const AlarmList& list() const { return m_list; }

    // After the list was replaced (the load): row 1, column 1.
    void reset();
    // Moves the selection. Column 0 is refused (the selection stays). Leaving a row that shows an
    // empty entry removes that entry first; a target below it then means the row that moved up.
    // Rows outside the grid are clamped to it. Returns false when nothing changed.
    bool select(int row, int column);
    // The text of the selected cell.
    std::string_view cellText() const;
    // The user changed the selected cell's text to text: the entry becomes key "=" text, or, on the
    // blank row, the list gets the line "=" text.
    void editText(std::string_view text);
    // Escape: the text the cell had when it was selected comes back; with nothing to undo, an empty
    // entry is removed.
    void escape();
    // Ctrl+Delete: deletes the selected row's entry; on the blank row throws ListIndexError(0).
    void deleteSelected();
    // Button1Click's add: fills the selected empty entry, or appends key "=" message.
    void addAlarm(std::string_view key, std::string_view message);

private:
    void rememberOriginal();

    AlarmList& m_list;
    int m_row = 1;
    int m_column = 1;
    std::string m_original;
    bool m_edited = false;
};

// "", " " and the field's initial "Text" are no message; anything else is, byte for byte.
bool isAcceptableMessage(std::string_view message);

} // namespace vexo
