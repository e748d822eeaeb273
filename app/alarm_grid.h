#pragma once

#include "app/alarm_model.h"
#include "engine/alarm_list.h"
#include "engine/grid_state.h"

#include <QTableView>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class MessageBoxes;

// The key/value grid: a table view over AlarmModel whose selection, editing and deletion follow
// GridState. The cell editor is open on the selected cell whenever the grid has the focus, and
// every keystroke reaches the entry at once.
//
// Every row has the same height, so the grid places rows itself, from the first row shown: Qt's
// row header would keep 8 bytes for every row of the list, many times what an empty line of the
// alarms file takes. The row header has no sections; the vertical scroll bar counts rows.
class AlarmGrid : public QTableView {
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

    // The grid's own keys, whether the view or its cell editor has the focus. Returns false for a
    // key the widget with the focus should handle itself.
    bool gridKey(const QKeyEvent& event);
    // The cell editor's text changed by the user.
    void textEdited(const QString& text);

    // Column 1 fills what column 0 leaves of the visible width.
    void fitMessageColumn();

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int) override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
        const QList<int>& roles = QList<int>()) override;

private:
    template <typename Change> void change(Change&& change);
    void selectCell(int gridRow, int column);
    void moveRows(int delta);
    void escapePressed();
    void ctrlDeletePressed();
    void syncFromGrid();
    void openEditor();
    void focusPreviousControl();
    int pageRows() const;
    // Rows that fit whole in the viewport, at least one.
    int wholeRowsShown() const;
    // The y of the viewport's top in the whole column of rows.
    std::int64_t topPixel() const;
    // Where a cursor key leads from the current cell, as in any table view.
    QModelIndex cursorTarget(CursorAction action, Qt::KeyboardModifiers modifiers) const;
    void drawCell(QPainter& painter, QStyleOptionViewItem option, const QModelIndex& index) const;

    MessageBoxes& m_boxes;
    vexo::AlarmList m_list;
    vexo::GridState m_grid { m_list };
    AlarmModel m_model { m_list };
    bool m_syncing = false;
    bool m_fitting = false;
    // The model row at the top of the viewport: the vertical scroll bar's value, kept here too
    // while Qt's own layout of the (empty) row header moves the bar.
    int m_firstRow = 0;
    int m_lastFirstRow = 0;
    bool m_baseGeometry = false;
};
