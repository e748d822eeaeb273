// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/alarm_grid.h"

#include "app/application.h"
#include "app/single_line.h"
#include "app/text_bytes.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

// Keeps Qt's table in step with m_list and with m_grid, which decides the selection; Qt's current
// index only follows it. An operation changes the list or the selection inside change(), which
// refreshes the model, and syncFromGrid() then moves Qt's current cell to match and opens the
// editor there. Typing skips that second step, as the editor already shows the new text. Keys
// reach gridKey() by two paths: keyPressEvent() when the view has the focus, the delegate's signal
// when the cell editor has it.
constexpr int kRowHeight = 18;
constexpr int kKeyColumnWidth = 66;
constexpr int kThirdColumnWidth = 150;

} // namespace

AlarmGrid::AlarmGrid(MessageBoxes& boxes, QWidget* parent)
    : RowTableView(kRowHeight, parent)
    , m_boxes(boxes)
{
    // The client edge of a classic list: a sunken border 2 px wide.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setModel(&m_model);
    auto* delegate = new AlarmDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &AlarmDelegate::textEdited, this, &AlarmGrid::textEdited);
    connect(delegate, &AlarmDelegate::gridKeyPressed, this, &AlarmGrid::gridKey);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Qt's own triggers open no editor, which leaves openEditor() to do it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setCellWidth(0, kKeyColumnWidth);
    setCellWidth(2, kThirdColumnWidth);
    // Connected after the two widths above are set, so they start no fitting; from here on a
    // resized section refits column 1.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
        [this](int, int, int) { fitMessageColumn(); });
    syncFromGrid();
}

// The row count is taken before the change because refresh() compares it with the new one. A
// change that throws may be half done, so the model and the selection are still brought up to date
// before the exception goes on.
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
    // m_grid works on m_list, so it is reset in the same step, before the refresh and the sync
    // read its row and column.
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
    // An editor that was already open stays open through the sync, so it is given the cell's text
    // here.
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
    const QModelIndex target = m_model.indexAt(m_grid.row(), m_grid.column());
    // After a model reset the current index is invalid, so it differs from the target and is set
    // again. While m_syncing is true, moveCursor() selects nothing, which keeps it from starting
    // another sync.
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
    // AllEditTriggers forces the editor open despite NoEditTriggers, but a cell whose flags lack
    // ItemIsEditable, as in column 0, still gets none.
    edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
}

void AlarmGrid::fitMessageColumn()
{
    if (m_fitting)
        return;
    // setColumnWidth() emits sectionResized, which calls this method again; the flag ends that at
    // once. A viewport 400 wide with column 0 at 66 gives column 1 334, and one narrower than
    // column 0 gives 0.
    m_fitting = true;
    const int width = std::max(viewport()->width() - columnWidth(0), 0);
    if (columnWidth(1) != width)
        setColumnWidth(1, width);
    m_fitting = false;
}

void AlarmGrid::gridKey(GridKey key)
{
    runHandler(m_boxes, [&] {
        switch (key) {
        case GridKey::Escape:
            escapePressed();
            break;
        case GridKey::Up:
            moveRows(-1);
            break;
        case GridKey::Down:
            moveRows(1);
            break;
        case GridKey::PageUp:
            moveRows(-pageRows());
            break;
        case GridKey::PageDown:
            moveRows(pageRows());
            break;
        case GridKey::CtrlDelete:
            ctrlDeletePressed();
            break;
        case GridKey::Backtab:
            focusPreviousControl();
            break;
        case GridKey::Swallowed:
            break;
        }
    });
}

void AlarmGrid::focusPreviousControl()
{
    // Qt would step back from the cell editor to the grid, which opens the editor again.
    for (QWidget* w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
        // The grid's own children, such as the editor, are passed over. If the chain comes back to
        // the grid with no match, the focus stays where it is.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window()) && w->isEnabled()
            && !isAncestorOf(w)) {
            w->setFocus(Qt::BacktabFocusReason);
            return;
        }
    }
}

void AlarmGrid::keyPressEvent(QKeyEvent* event)
{
    if (const std::optional<GridKey> key = gridKeyOf(*event))
        gridKey(*key);
    else
        RowTableView::keyPressEvent(event);
}

void AlarmGrid::mousePressEvent(QMouseEvent* event)
{
    runHandler(m_boxes, [&] {
        // The cell is looked up before the focus moves, since focusInEvent() may open an editor on
        // the cell selected until now.
        const QModelIndex index = indexAt(event->position().toPoint());
        setFocus(Qt::MouseFocusReason);
        if (index.isValid())
            selectCell(AlarmModel::gridRow(index), index.column());
        openEditor();
    });
}

void AlarmGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void AlarmGrid::focusInEvent(QFocusEvent* event)
{
    RowTableView::focusInEvent(event);
    openEditor();
}

bool AlarmGrid::viewportEvent(QEvent* event)
{
    // The base class lays the view out for the new size first; the fitting then measures the
    // result.
    const bool handled = RowTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        fitMessageColumn();
    return handled;
}

// Cursor moves that Qt works out itself go through selectCell() too. The answer is the current
// index after the sync, not Qt's target, so the caller lands where m_grid put the selection.
QModelIndex AlarmGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex target = RowTableView::moveCursor(action, modifiers);
    if (m_syncing)
        return target;
    if (target.isValid())
        selectCell(AlarmModel::gridRow(target), target.column());
    return currentIndex();
}
