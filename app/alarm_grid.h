#pragma once

#include "engine/alarm_list.h"
#include "engine/grid_state.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <string>
#include <vector>

class QLineEdit;

// The alarm list as a table model: model row r is grid row r + 1 (the title row is the view's
// header), so while the list is empty the model has one blank row.
class AlarmModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AlarmModel(vexo::AlarmList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The list changed under the model: a reset when the number of rows differs, else a repaint.
    void refresh(int oldRowCount);

private:
    vexo::AlarmList& m_list;
};

// The key/value grid: a table view over AlarmModel whose selection, editing and deletion follow
// GridState. The cell editor is open on the selected cell whenever the grid has the focus, and
// every keystroke reaches the entry at once.
class AlarmGrid : public QTableView {
    Q_OBJECT
public:
    explicit AlarmGrid(QWidget* parent = nullptr);

    vexo::AlarmList& list() { return m_list; }
    const vexo::AlarmList& list() const { return m_list; }
    vexo::GridState& grid() { return m_grid; }

    // Row count, title row included, and the text of a cell, as the clock tick reads them.
    int RowCount() const { return m_list.rowCount(); }
    std::string_view Cells(int column, int row) const { return m_list.cell(column, row); }

    void setLines(std::vector<std::string> lines);
    void addAlarm(std::string_view key, std::string_view message);
    void purge();

    // The grid operations, as the keyboard and the mouse reach them.
    void selectCell(int gridRow, int column);
    void moveRows(int delta);
    void escapePressed();
    void ctrlDeletePressed();
    void textEdited(const QString& text);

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
    void syncFromGrid();
    void openEditor();

    vexo::AlarmList m_list;
    vexo::GridState m_grid { m_list };
    AlarmModel m_model { m_list };
    bool m_syncing = false;
    bool m_fitting = false;
};

// Opens a line editor that reports every change, and hands the grid's own keys to the view.
class AlarmDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit AlarmDelegate(AlarmGrid* view);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    AlarmGrid* m_view;
};
