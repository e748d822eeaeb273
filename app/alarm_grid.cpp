#include "app/alarm_grid.h"

#include "app/alarm_delegate.h"
#include "app/application.h"
#include "app/single_line.h"
#include "app/text_bytes.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr int kRowHeight = 18;
constexpr int kKeyColumnWidth = 66;
constexpr int kThirdColumnWidth = 150;

} // namespace

AlarmGrid::AlarmGrid(MessageBoxes& boxes, QWidget* parent)
    : QTableView(parent)
    , m_boxes(boxes)
{
    setModel(&m_model);
    setItemDelegate(new AlarmDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->hide();
    verticalHeader()->setModel(nullptr);
    // A row header with sections would lay the rows out again when their number changes.
    connect(
        &m_model, &QAbstractItemModel::modelReset, this, [this] { scheduleDelayedItemsLayout(); });
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setFixedHeight(kRowHeight);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setColumnWidth(0, kKeyColumnWidth);
    setColumnWidth(2, kThirdColumnWidth);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
        [this](int, int, int) { fitMessageColumn(); });
    syncFromGrid();
}

template <typename Change> void AlarmGrid::change(Change&& change)
{
    const int oldRows = m_model.rowCount();
    try {
        change();
    } catch (...) {
        m_model.refresh(oldRows);
        syncFromGrid();
        throw;
    }
    m_model.refresh(oldRows);
}

void AlarmGrid::setLines(vexo::AlarmList lines)
{
    change([&] {
        m_list = std::move(lines);
        m_grid.reset();
    });
    syncFromGrid();
}

void AlarmGrid::addAlarm(std::string_view key, std::string_view message)
{
    change([&] { m_grid.addAlarm(key, message); });
    syncFromGrid();
}

void AlarmGrid::purge()
{
    change([&] {
        m_list.purge();
        m_grid.reset();
    });
    syncFromGrid();
}

void AlarmGrid::selectCell(int gridRow, int column)
{
    change([&] { m_grid.select(gridRow, column); });
    syncFromGrid();
}

void AlarmGrid::moveRows(int delta)
{
    selectCell(m_grid.row() + delta, m_grid.column());
}

void AlarmGrid::escapePressed()
{
    change([&] { m_grid.escape(); });
    syncFromGrid();
    if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(currentIndex())))
        setOwnText(editor, toQString(m_grid.cellText()));
}

void AlarmGrid::ctrlDeletePressed()
{
    change([&] { m_grid.deleteSelected(); });
    syncFromGrid();
}

void AlarmGrid::textEdited(const QString& text)
{
    runHandler(m_boxes, [&] { change([&] { m_grid.editText(toBytes(text)); }); });
}

void AlarmGrid::syncFromGrid()
{
    const QModelIndex target = m_model.index(m_grid.row() - 1, m_grid.column());
    if (target != currentIndex()) {
        m_syncing = true;
        setCurrentIndex(target);
        m_syncing = false;
    }
    if (isVisible())
        scrollTo(target);
    openEditor();
}

void AlarmGrid::openEditor()
{
    const bool focused = hasFocus() || (focusWidget() && isAncestorOf(focusWidget()));
    if (!focused || state() == QAbstractItemView::EditingState || !currentIndex().isValid())
        return;
    edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
}

void AlarmGrid::fitMessageColumn()
{
    if (m_fitting)
        return;
    m_fitting = true;
    const int width = std::max(viewport()->width() - columnWidth(0), 0);
    if (columnWidth(1) != width)
        setColumnWidth(1, width);
    m_fitting = false;
}

int AlarmGrid::pageRows() const
{
    return std::max(1, viewport()->height() / kRowHeight - 1);
}

int AlarmGrid::wholeRowsShown() const
{
    return std::max(1, viewport()->height() / kRowHeight);
}

std::int64_t AlarmGrid::topPixel() const
{
    // At the end of its range the bar shows the last row whole at the bottom of the viewport, as
    // the table view does; elsewhere a row starts at the top.
    if (m_firstRow > 0 && m_firstRow >= m_lastFirstRow) {
        const std::int64_t height = std::int64_t { m_model.rowCount() } * kRowHeight;
        return std::max<std::int64_t>(0, height - viewport()->height());
    }
    return std::int64_t { m_firstRow } * kRowHeight;
}

QRect AlarmGrid::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != &m_model)
        return {};
    // A row far outside the viewport gets a place just as far outside, without int overflow.
    constexpr std::int64_t far = 1 << 24;
    const std::int64_t y
        = std::clamp(std::int64_t { index.row() } * kRowHeight - topPixel(), -far, far);
    const int gridWidth = showGrid() ? 1 : 0;
    return QRect(columnViewportPosition(index.column()), static_cast<int>(y),
        columnWidth(index.column()) - gridWidth, kRowHeight - gridWidth);
}

QModelIndex AlarmGrid::indexAt(const QPoint& point) const
{
    if (point.y() < 0)
        return {};
    const std::int64_t row = (topPixel() + point.y()) / kRowHeight;
    const int column = columnAt(point.x());
    if (row >= m_model.rowCount() || column < 0)
        return {};
    return m_model.index(static_cast<int>(row), column);
}

int AlarmGrid::verticalOffset() const
{
    return static_cast<int>(std::min<std::int64_t>(topPixel(), INT_MAX));
}

bool AlarmGrid::isIndexHidden(const QModelIndex& index) const
{
    return isColumnHidden(index.column());
}

void AlarmGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != &m_model)
        return;
    // Columns scroll by pixels, as the table view does it.
    const int viewportWidth = viewport()->width();
    const int offset = horizontalHeader()->offset();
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
    const std::int64_t top = std::int64_t { row } * kRowHeight - topPixel();
    if (hint == EnsureVisible) {
        if (top < 0 || kRowHeight > height)
            hint = PositionAtTop;
        else if (top + kRowHeight > height)
            hint = PositionAtBottom;
    }
    if (hint == PositionAtTop)
        verticalScrollBar()->setValue(row);
    else if (hint == PositionAtBottom)
        verticalScrollBar()->setValue(row - std::max(height / kRowHeight - 1, 0));
    else if (hint == PositionAtCenter)
        verticalScrollBar()->setValue(
            row - std::max((height - kRowHeight) / 2 / kRowHeight - 1, 0));
}

void AlarmGrid::updateGeometries()
{
    // The table view lays out the header, the columns and the horizontal bar; its vertical bar
    // would count the empty row header's sections, so the rows' own range replaces it after.
    m_baseGeometry = true;
    QTableView::updateGeometries();
    m_baseGeometry = false;
    const int rows = m_model.rowCount();
    // Whole rows that fit, with the viewport as large as it gets when every row fits in it.
    QSize size = viewport()->size();
    const QSize largest = maximumViewportSize();
    if (largest.width() >= horizontalHeader()->length()
        && std::int64_t { largest.height() } >= std::int64_t { rows } * kRowHeight)
        size = largest;
    const int fit = std::min(rows, size.height() / kRowHeight);
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(std::max(fit, 1));
    m_lastFirstRow = rows - fit;
    bar->setRange(0, m_lastFirstRow);
    bar->setValue(std::clamp(m_firstRow, 0, m_lastFirstRow));
    if (m_firstRow != bar->value()) {
        m_firstRow = bar->value();
        viewport()->update();
    }
    updateEditorGeometries();
}

void AlarmGrid::scrollContentsBy(int dx, int)
{
    QTableView::scrollContentsBy(dx, 0);
    if (m_baseGeometry || verticalScrollBar()->value() == m_firstRow)
        return;
    m_firstRow = verticalScrollBar()->value();
    viewport()->update();
    updateEditorGeometries();
}

void AlarmGrid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect r = rect.normalized();
    const QModelIndex topLeft = indexAt(r.topLeft());
    const QModelIndex bottomRight = indexAt(r.bottomRight());
    if (!selectionModel() || !topLeft.isValid() || !bottomRight.isValid())
        return;
    selectionModel()->select(QItemSelection(topLeft, bottomRight), command);
}

QRegion AlarmGrid::visualRegionForSelection(const QItemSelection& selection) const
{
    const std::int64_t top = topPixel();
    const auto first = static_cast<int>(top / kRowHeight);
    const auto last = static_cast<int>((top + viewport()->height()) / kRowHeight);
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != &m_model)
            continue;
        const int from = std::max(range.top(), first);
        const int to = std::min(range.bottom(), last);
        if (from > to)
            continue;
        region += visualRect(m_model.index(from, range.left()))
                      .united(visualRect(m_model.index(to, range.right())));
    }
    return region;
}

void AlarmGrid::dataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // The table view finds the rows to repaint through the row header, which has no sections.
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (isVisible())
        viewport()->update(visualRegionForSelection(QItemSelection(topLeft, bottomRight)));
}

void AlarmGrid::drawCell(
    QPainter& painter, QStyleOptionViewItem option, const QModelIndex& index) const
{
    if (selectionModel() && selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    if (option.state & QStyle::State_Enabled) {
        if (!(m_model.flags(index) & Qt::ItemIsEnabled)) {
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

void AlarmGrid::paintEvent(QPaintEvent* event)
{
    // Cells and grid lines as the table view draws them, for the rows in sight only.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const int rows = m_model.rowCount();
    const std::int64_t topY = topPixel();
    const auto firstRow = static_cast<int>(topY / kRowHeight);
    QHeaderView* header = horizontalHeader();
    if (header->count() == 0 || rows <= firstRow)
        return;
    const int gridSize = showGrid() ? 1 : 0;
    const int gridHint = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
    const QPen gridPen(QColor::fromRgba(static_cast<QRgb>(gridHint)), 1, gridStyle());
    // Viewport y of the first row's top: zero, or above the viewport when the rows end at its
    // bottom.
    const auto shift = static_cast<int>(std::int64_t { firstRow } * kRowHeight - topY);
    const auto lastRow = static_cast<int>(
        std::min<std::int64_t>(rows - 1, (topY + viewport()->height() - 1) / kRowHeight));
    const QRect cells(
        0, shift, header->length() - header->offset(), (lastRow - firstRow + 1) * kRowHeight);
    for (const QRect& dirty : event->region()) {
        const QRect area = dirty & cells;
        if (area.isEmpty())
            continue;
        const int top = firstRow + (area.top() - shift) / kRowHeight;
        const int bottom = firstRow + (area.bottom() - shift) / kRowHeight;
        int left = header->visualIndexAt(area.left());
        int right = header->visualIndexAt(area.right());
        if (left < 0)
            left = 0;
        if (right < 0)
            right = header->count() - 1;
        for (int row = top; row <= bottom; ++row) {
            const int y = shift + (row - firstRow) * kRowHeight;
            for (int visual = left; visual <= right; ++visual) {
                const int column = header->logicalIndex(visual);
                if (header->isSectionHidden(column))
                    continue;
                option.rect = QRect(columnViewportPosition(column), y,
                    columnWidth(column) - gridSize, kRowHeight - gridSize);
                drawCell(painter, option, m_model.index(row, column));
            }
        }
        if (!showGrid())
            continue;
        const QPen old = painter.pen();
        painter.setPen(gridPen);
        for (int row = top; row <= bottom; ++row) {
            const int y = shift + (row - firstRow) * kRowHeight + kRowHeight - gridSize;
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

bool AlarmGrid::gridKey(const QKeyEvent& event)
{
    bool handled = true;
    // The keypad's keys carry a modifier of their own; its Delete is Delete.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    runHandler(m_boxes, [&] {
        switch (event.key()) {
        case Qt::Key_Escape:
            escapePressed();
            break;
        case Qt::Key_Up:
            moveRows(-1);
            break;
        case Qt::Key_Down:
            moveRows(1);
            break;
        case Qt::Key_PageUp:
            moveRows(-pageRows());
            break;
        case Qt::Key_PageDown:
            moveRows(pageRows());
            break;
        case Qt::Key_Delete:
            if (modifiers == Qt::ControlModifier)
                ctrlDeletePressed();
            else
                handled = false;
            break;
        case Qt::Key_Insert:
            // Insert alone adds no row; with Shift or Ctrl it pastes or copies.
            handled = modifiers == Qt::NoModifier;
            break;
        case Qt::Key_Backtab:
            focusPreviousControl();
            break;
        // Enter ends nothing: every keystroke is already in the entry.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            break;
        default:
            handled = false;
        }
    });
    return handled;
}

void AlarmGrid::focusPreviousControl()
{
    // Qt would step back from the cell editor to the grid, which opens the editor again.
    for (QWidget* w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window()) && w->isEnabled()
            && !isAncestorOf(w)) {
            w->setFocus(Qt::BacktabFocusReason);
            return;
        }
    }
}

void AlarmGrid::keyPressEvent(QKeyEvent* event)
{
    if (!gridKey(*event))
        QTableView::keyPressEvent(event);
}

void AlarmGrid::mousePressEvent(QMouseEvent* event)
{
    runHandler(m_boxes, [&] {
        const QModelIndex index = indexAt(event->position().toPoint());
        setFocus(Qt::MouseFocusReason);
        if (index.isValid())
            selectCell(index.row() + 1, index.column());
        openEditor();
    });
}

void AlarmGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void AlarmGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    openEditor();
}

bool AlarmGrid::viewportEvent(QEvent* event)
{
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        fitMessageColumn();
    return handled;
}

QModelIndex AlarmGrid::cursorTarget(CursorAction action, Qt::KeyboardModifiers modifiers) const
{
    const int rows = m_model.rowCount();
    const int columns = m_model.columnCount();
    if (rows == 0 || columns == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_model.index(0, 0);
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
    return m_model.index(row, column);
}

QModelIndex AlarmGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex target = cursorTarget(action, modifiers);
    if (m_syncing)
        return target;
    if (target.isValid())
        selectCell(target.row() + 1, target.column());
    return currentIndex();
}
