// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHeaderView>
#include <QTableView>

#include <cstdint>

// A table view whose rows all have one height, so it places them itself, from the first row
// shown: Qt's row header would keep 8 bytes for every row of the model, many times what an empty
// line of the alarms file takes. The row header has no sections; the vertical scroll bar counts
// rows, and a page of it is the rows that fit whole. Columns, hits, scrolling, the selection's
// region and the painting of cells and grid lines are as a table view does them.
//
// Sizes are those of a classic grid: a row is rowHeight pixels high with a 1-px grid line below
// it, a column's cell is cellWidth pixels wide with a 1-px grid line to its right, and a cell's
// text starts kTextInset pixels in from its left and top edges. The title row is the column
// header, a row like the others, drawn in the button face.
class RowTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int kGridLine = 1;
    static constexpr int kTextInset = 2;

    explicit RowTableView(int rowHeight, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // From one row's top to the next one's: the row and its grid line.
    int rowPitch() const { return m_rowPitch; }
    // A column's width without its grid line.
    int cellWidth(int column) const { return columnWidth(column) - kGridLine; }
    void setCellWidth(int column, int width) { setColumnWidth(column, width + kGridLine); }

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int) override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
        const QList<int>& roles = QList<int>()) override;

    // Rows that fit whole in the viewport, at least one.
    int wholeRowsShown() const;
    // What Page Up and Page Down move: the rows that fit whole, less the one kept in sight.
    int pageRows() const;

private:
    int modelRows() const;
    // The y of the viewport's top in the whole column of rows.
    std::int64_t topPixel() const;
    void drawCell(QPainter& painter, QStyleOptionViewItem option, const QModelIndex& index) const;

    const int m_rowPitch;
    // The model row at the top of the viewport: the vertical scroll bar's value, kept here too
    // while Qt's own layout of the (empty) row header moves the bar.
    int m_firstRow = 0;
    int m_lastFirstRow = 0;
    bool m_baseGeometry = false;
};

// The title row of a RowTableView: each column's caption on the button face, kTextInset pixels in
// from the cell's left and top edges, with the grid lines of the rows below.
class TitleRowHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TitleRowHeader(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// The colour of a table view's grid lines, as the style gives it.
QColor gridLineColor(const QWidget* view);
