#pragma once

#include <QTableView>

#include <cstdint>

// A table view whose rows all have one height, so it places them itself, from the first row
// shown: Qt's row header would keep 8 bytes for every row of the model, many times what an empty
// line of the alarms file takes. The row header has no sections; the vertical scroll bar counts
// rows, and a page of it is the rows that fit whole. Columns, hits, scrolling, the selection's
// region and the painting of cells and grid lines are as a table view does them.
class RowTableView : public QTableView {
    Q_OBJECT
public:
    // rowHeight: from one row's top to the next one's, the grid line included.
    explicit RowTableView(int rowHeight, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    int rowHeight() const { return m_rowHeight; }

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

    const int m_rowHeight;
    // The model row at the top of the viewport: the vertical scroll bar's value, kept here too
    // while Qt's own layout of the (empty) row header moves the bar.
    int m_firstRow = 0;
    int m_lastFirstRow = 0;
    bool m_baseGeometry = false;
};
