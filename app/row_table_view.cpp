// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/row_table_view.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

// Draws and scrolls a table by arithmetic on one row pitch, without a row header's help.
// updateGeometries sets the vertical bar's range from the model's row count, and scrollContentsBy
// takes the bar's moves over into m_firstRow. topPixel turns that row into a pixel offset, from
// which visualRect, indexAt, scrollTo, the selection's region and paintEvent work out their
// places, so they agree with one another. A model reset schedules a new layout, which leads back
// to updateGeometries. Pixel heights of the whole table are computed in 64 bits, as many rows can
// pass the range of an int.
RowTableView::RowTableView(int rowHeight, QWidget* parent)
    : QTableView(parent)
    , m_rowPitch(rowHeight + kGridLine)
{
    setHorizontalHeader(new TitleRowHeader(this));
    verticalHeader()->hide();
    horizontalHeader()->setFixedHeight(m_rowPitch);
}

void RowTableView::setModel(QAbstractItemModel* model)
{
    // Has to run before the base call, after which model() is the new one. Without it the old
    // model's resets would go on scheduling layouts here.
    if (this->model())
        disconnect(this->model(), &QAbstractItemModel::modelReset, this, nullptr);
    QTableView::setModel(model);
    // The base call has just given the row header the model; taking it away again leaves that
    // header without sections.
    verticalHeader()->setModel(nullptr);
    // A row header with sections would lay the rows out again when their number changes.
    if (model)
        connect(
            model, &QAbstractItemModel::modelReset, this, [this] { scheduleDelayedItemsLayout(); });
}

QColor gridLineColor(const QWidget* view)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    // The hint is an int that holds an ARGB colour. An opaque colour sets the top bit and makes
    // the int negative; the cast to the unsigned QRgb keeps the bits as they are.
    return QColor::fromRgba(
        static_cast<QRgb>(view->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, view)));
}

TitleRowHeader::TitleRowHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
}

void TitleRowHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const int line = RowTableView::kGridLine;
    const QRect cell = rect.adjusted(0, 0, -line, -line);
    painter->save();
    painter->fillRect(cell, palette().button());
    // The colour is asked for the table, the header's parent, so that these lines match those of
    // the rows below.
    painter->setPen(QPen(gridLineColor(parentWidget() ? parentWidget() : this), line));
    painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    // Set after the lines are drawn, so that a long caption is cut at the cell's edge and does not
    // run over them.
    painter->setClipRect(cell);
    painter->setPen(palette().color(QPalette::ButtonText));
    const QString caption
        = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(cell.adjusted(RowTableView::kTextInset, RowTableView::kTextInset, 0, 0),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
    painter->restore();
}

int RowTableView::modelRows() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int RowTableView::pageRows() const
{
    return std::max(1, viewport()->height() / m_rowPitch - 1);
}

int RowTableView::wholeRowsShown() const
{
    return std::max(1, viewport()->height() / m_rowPitch);
}

std::int64_t RowTableView::topPixel() const
{
    // At the end of its range the bar shows the last row whole at the bottom of the viewport, as
    // the table view does; elsewhere a row starts at the top.
    if (m_firstRow > 0 && m_firstRow >= m_lastFirstRow) {
        // With 100 rows at a pitch of 20 and a viewport of 210, 10 rows fit and the last first row
        // is 90. The top is then 2000 - 210 = 1790 and not 1800, so the lower half of row 89 shows
        // above row 90.
        const std::int64_t height = std::int64_t { modelRows() } * m_rowPitch;
        return std::max<std::int64_t>(0, height - viewport()->height());
    }
    return std::int64_t { m_firstRow } * m_rowPitch;
}

QRect RowTableView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model())
        return {};
    // A row far outside the viewport gets a place just as far outside, without int overflow.
    constexpr std::int64_t far = 1 << 24;
    const std::int64_t y
        = std::clamp(std::int64_t { index.row() } * m_rowPitch - topPixel(), -far, far);
    const int gridWidth = showGrid() ? 1 : 0;
    return QRect(columnViewportPosition(index.column()), static_cast<int>(y),
        columnWidth(index.column()) - gridWidth, m_rowPitch - gridWidth);
}

QModelIndex RowTableView::indexAt(const QPoint& point) const
{
    // Integer division rounds towards zero, so a point just above the viewport would otherwise
    // count as row 0 of an unscrolled table.
    if (point.y() < 0)
        return {};
    const std::int64_t row = (topPixel() + point.y()) / m_rowPitch;
    const int column = columnAt(point.x());
    if (row >= modelRows() || column < 0)
        return {};
    return model()->index(static_cast<int>(row), column);
}

int RowTableView::verticalOffset() const
{
    return static_cast<int>(std::min<std::int64_t>(topPixel(), INT_MAX));
}

bool RowTableView::isIndexHidden(const QModelIndex& index) const
{
    return isColumnHidden(index.column());
}

void RowTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model())
        return;
    // Columns scroll by pixels, as the table view does it.
    const int viewportWidth = viewport()->width();
    const int offset = horizontalHeader()->offset();
    // A column partly beyond the far edge moves in just far enough: in a viewport of 300 with
    // offset 100, a column at 380 of width 60 ends at 340, so the bar goes to 380 - 300 + 60 =
    // 140. A column wider than the viewport shows its start.
    const int position = horizontalHeader()->sectionPosition(index.column());
    const int width = columnWidth(index.column());
    if (hint == PositionAtCenter)
        horizontalScrollBar()->setValue(position - (viewportWidth - width) / 2);
    else if (position - offset < 0 || width > viewportWidth)
        horizontalScrollBar()->setValue(position);
    else if (position - offset + width > viewportWidth)
        horizontalScrollBar()->setValue(position - viewportWidth + width);

    // Rows scroll by whole rows; a row not wholly in sight comes in at the edge it was beyond.
    const int row = index.row();
    const int height = viewport()->height();
    const std::int64_t top = std::int64_t { row } * m_rowPitch - topPixel();
    // EnsureVisible becomes one of the two edge hints here, or stays as it is when the row is
    // wholly in sight, and then the vertical bar is not moved.
    if (hint == EnsureVisible) {
        if (top < 0 || m_rowPitch > height)
            hint = PositionAtTop;
        else if (top + m_rowPitch > height)
            hint = PositionAtBottom;
    }
    // The bar's values are row numbers. To bring row 50 to the bottom of a viewport of 210 at a
    // pitch of 20, the first row becomes 50 - (10 - 1) = 41.
    if (hint == PositionAtTop)
        verticalScrollBar()->setValue(row);
    else if (hint == PositionAtBottom)
        verticalScrollBar()->setValue(row - std::max(height / m_rowPitch - 1, 0));
    else if (hint == PositionAtCenter)
        verticalScrollBar()->setValue(
            row - std::max((height - m_rowPitch) / 2 / m_rowPitch - 1, 0));
}

void RowTableView::updateGeometries()
{
    // The table view lays out the header, the columns and the horizontal bar; its vertical bar
    // would count the empty row header's sections, so the rows' own range replaces it after.
    m_baseGeometry = true;
    // While the flag is set, scrollContentsBy ignores what this call does to the vertical bar, so
    // m_firstRow keeps the row to return to.
    QTableView::updateGeometries();
    m_baseGeometry = false;
    const int rows = modelRows();
    // Whole rows that fit, with the viewport as large as it gets when every row fits in it.
    QSize size = viewport()->size();
    const QSize largest = maximumViewportSize();
    // Judged by the size without scroll bars: otherwise each bar could take the room that makes
    // the other one needed, though everything fits without them.
    if (largest.width() >= horizontalHeader()->length()
        && std::int64_t { largest.height() } >= std::int64_t { rows } * m_rowPitch)
        size = largest;
    const int fit = std::min(rows, size.height() / m_rowPitch);
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(std::max(fit, 1));
    // Cannot be negative, since fit is at most rows; it is 0 when the rows all fit, which leaves
    // the bar nothing to scroll.
    m_lastFirstRow = rows - fit;
    bar->setRange(0, m_lastFirstRow);
    bar->setValue(std::clamp(m_firstRow, 0, m_lastFirstRow));
    // A bar that moves has already updated m_firstRow through scrollContentsBy. One that stood at
    // the clamped value sends no change: if m_firstRow is 40, the model is now empty and the bar
    // is at 0, the 0 is taken over here.
    if (m_firstRow != bar->value()) {
        m_firstRow = bar->value();
        viewport()->update();
    }
    updateEditorGeometries();
}

void RowTableView::scrollContentsBy(int dx, int)
{
    // The base class moves the columns by dx. It gets 0 for the rows, which are repainted from
    // m_firstRow instead.
    QTableView::scrollContentsBy(dx, 0);
    // The two are equal when updateGeometries has put the bar back to the row already shown, and
    // nothing needs repainting.
    if (m_baseGeometry || verticalScrollBar()->value() == m_firstRow)
        return;
    m_firstRow = verticalScrollBar()->value();
    viewport()->update();
    updateEditorGeometries();
}

void RowTableView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect r = rect.normalized();
    const QModelIndex topLeft = indexAt(r.topLeft());
    const QModelIndex bottomRight = indexAt(r.bottomRight());
    if (!selectionModel() || !topLeft.isValid() || !bottomRight.isValid())
        return;
    selectionModel()->select(QItemSelection(topLeft, bottomRight), command);
}

QRegion RowTableView::visualRegionForSelection(const QItemSelection& selection) const
{
    const std::int64_t top = topPixel();
    const auto first = static_cast<int>(top / m_rowPitch);
    const auto last = static_cast<int>((top + viewport()->height()) / m_rowPitch);
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != model())
            continue;
        // Cut to the rows in sight, so a selection of a million rows costs no more than a small
        // one: with rows 90 to 100 showing, rows 0 to 999999 become 90 to 100, and the two corner
        // cells span the rectangle.
        const int from = std::max(range.top(), first);
        const int to = std::min(range.bottom(), last);
        if (from > to)
            continue;
        region += visualRect(model()->index(from, range.left()))
                      .united(visualRect(model()->index(to, range.right())));
    }
    return region;
}

void RowTableView::dataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // The table view finds the rows to repaint through the row header, which has no sections.
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (isVisible())
        viewport()->update(visualRegionForSelection(QItemSelection(topLeft, bottomRight)));
}

// The option comes by value, so that the states and colours set for one cell do not carry over to
// the next.
void RowTableView::drawCell(
    QPainter& painter, QStyleOptionViewItem option, const QModelIndex& index) const
{
    if (selectionModel() && selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    // In an enabled view a disabled item is greyed by itself; in a disabled view the cell keeps
    // the state it was given.
    if (option.state & QStyle::State_Enabled) {
        if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
            option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(QPalette::Disabled);
        } else {
            option.palette.setCurrentColorGroup(QPalette::Normal);
        }
    }
    if (index == currentIndex() && (hasFocus() || viewport()->hasFocus()))
        option.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
    itemDelegateForIndex(index)->paint(&painter, option, index);
}

void RowTableView::paintEvent(QPaintEvent* event)
{
    // Cells and grid lines as the table view draws them, for the rows in sight only.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const int rows = modelRows();
    const std::int64_t topY = topPixel();
    const auto firstRow = static_cast<int>(topY / m_rowPitch);
    QHeaderView* header = horizontalHeader();
    if (header->count() == 0 || rows <= firstRow)
        return;
    const int gridSize = showGrid() ? 1 : 0;
    const QPen gridPen(gridLineColor(this), 1, gridStyle());
    // Viewport y of the first row's top: zero, or above the viewport when the rows end at its
    // bottom.
    const auto shift = static_cast<int>(std::int64_t { firstRow } * m_rowPitch - topY);
    // The viewport's last pixel is height - 1. With 100 rows at a pitch of 20, a height of 210 and
    // topY 1790, the first row is 89, shift is 1780 - 1790 = -10 and the last row is 1999 / 20 =
    // 99; the 11 rows cover y -10 to 209.
    const auto lastRow = static_cast<int>(
        std::min<std::int64_t>(rows - 1, (topY + viewport()->height() - 1) / m_rowPitch));
    const QRect cells(
        0, shift, header->length() - header->offset(), (lastRow - firstRow + 1) * m_rowPitch);
    for (const QRect& dirty : event->region()) {
        const QRect area = dirty & cells;
        if (area.isEmpty())
            continue;
        const int top = firstRow + (area.top() - shift) / m_rowPitch;
        const int bottom = firstRow + (area.bottom() - shift) / m_rowPitch;
        int left = header->visualIndexAt(area.left());
        int right = header->visualIndexAt(area.right());
        // visualIndexAt gives -1 where no section lies; the range then opens to the first or the
        // last column.
        if (left < 0)
            left = 0;
        if (right < 0)
            right = header->count() - 1;
        for (int row = top; row <= bottom; ++row) {
            const int y = shift + (row - firstRow) * m_rowPitch;
            for (int visual = left; visual <= right; ++visual) {
                // The loop runs in the order on screen, while the model and the widths go by the
                // logical number; the two differ once columns are moved.
                const int column = header->logicalIndex(visual);
                if (header->isSectionHidden(column))
                    continue;
                option.rect = QRect(columnViewportPosition(column), y,
                    columnWidth(column) - gridSize, m_rowPitch - gridSize);
                drawCell(painter, option, model()->index(row, column));
            }
        }
        if (!showGrid())
            continue;
        // The lines go over the finished cells. The pen is put back afterwards, so that the cells
        // of the next dirty rectangle do not start with the grid's pen.
        const QPen old = painter.pen();
        painter.setPen(gridPen);
        for (int row = top; row <= bottom; ++row) {
            // The last pixel of the row's pitch: with a pitch of 20 and no shift, row 0 has its
            // line at y 19.
            const int y = shift + (row - firstRow) * m_rowPitch + m_rowPitch - gridSize;
            painter.drawLine(area.left(), y, area.right(), y);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = header->logicalIndex(visual);
            if (header->isSectionHidden(column))
                continue;
            const int x = columnViewportPosition(column) + columnWidth(column) - gridSize;
            painter.drawLine(x, area.top(), x, area.bottom());
        }
        painter.setPen(old);
    }
}

// Where a cursor key leads from the current cell, as in any table view.
QModelIndex RowTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const int rows = modelRows();
    const int columns = model() ? model()->columnCount(rootIndex()) : 0;
    if (rows == 0 || columns == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current cell, whichever key was pressed leads to the first cell.
    if (!current.isValid())
        return model()->index(0, 0);
    int row = current.row();
    int column = current.column();
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (action) {
    case MoveUp:
        row = std::max(row - 1, 0);
        break;
    case MoveDown:
        row = std::min(row + 1, rows - 1);
        break;
    case MovePageUp:
        row = std::max(row - wholeRowsShown(), 0);
        break;
    case MovePageDown:
        row = std::min(row + wholeRowsShown(), rows - 1);
        break;
    case MoveLeft:
        column = std::max(column - 1, 0);
        break;
    case MoveRight:
        column = std::min(column + 1, columns - 1);
        break;
    case MovePrevious:
        // Wraps to the end of the row before: with 5 columns, row 3 column 0 leads to row 2 column
        // 4. The table's first cell stays where it is.
        if (column > 0) {
            --column;
        } else if (row > 0) {
            --row;
            column = columns - 1;
        }
        break;
    case MoveNext:
        if (column < columns - 1) {
            ++column;
        } else if (row < rows - 1) {
            ++row;
            column = 0;
        }
        break;
    case MoveHome:
        column = 0;
        if (ctrl)
            row = 0;
        break;
    case MoveEnd:
        column = columns - 1;
        if (ctrl)
            row = rows - 1;
        break;
    }
    // The steps above keep the row and the column inside the model's counts.
    return model()->index(row, column);
}
