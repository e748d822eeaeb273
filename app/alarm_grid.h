// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/alarm_delegate.h"
#include "app/alarm_model.h"
#include "app/row_table_view.h"
#include "engine/alarm_list.h"
#include "engine/grid_state.h"

#include <string>
#include <string_view>

class MessageBoxes;

// The key/value grid: the alarm list shown in a table of equal rows, its selection, editing and
// deletion following GridState. The cell editor is open on the selected cell whenever the grid
// has the focus, and every keystroke reaches the entry at once.
class AlarmGrid : public RowTableView {
    Q_OBJECT
public:
    // A failing grid operation is reported through boxes, which must outlive the grid.
    explicit AlarmGrid(MessageBoxes& boxes, QWidget* parent = nullptr);

    vexo::AlarmList& list() { return m_list; }
    const vexo::AlarmList& list() const { return m_list; }
    vexo::GridState& grid() { return m_grid; }

    // Row count, title row included.
    int RowCount() const { return m_list.rowCount(); }

    void setLines(vexo::AlarmList lines);
    void addAlarm(std::string_view key, std::string_view message);
    void purge();

    // Column 1 fills what column 0 leaves of the visible width.
    void fitMessageColumn();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent* event) override;

private:
    template <typename Change> void change(Change&& change);
    // The grid's own keys, whether the view or its cell editor has the focus.
    void gridKey(GridKey key);
    // The cell editor's text changed by the user.
    void textEdited(const QString& text);
    void selectCell(int gridRow, int column);
    void moveRows(int delta);
    void escapePressed();
    void ctrlDeletePressed();
    void syncFromGrid();
    void openEditor();
    void focusPreviousControl();

    MessageBoxes& m_boxes;
    vexo::AlarmList m_list;
    vexo::GridState m_grid { m_list };
    AlarmModel m_model { m_list };
    bool m_syncing = false;
    bool m_fitting = false;
};
