#include "app/alarm_grid.h"

#include "app/application.h"
#include "app/single_line.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

namespace {

constexpr int kRowHeight = 18;
constexpr int kKeyColumnWidth = 66;
constexpr int kThirdColumnWidth = 150;

QString toQString(std::string_view bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string toBytes(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace

AlarmModel::AlarmModel(vexo::AlarmList& list, QObject* parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
}

int AlarmModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_list.rowCount() - 1;
}

int AlarmModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : vexo::AlarmList::kColumnCount;
}

QVariant AlarmModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return toQString(m_list.cell(index.column(), index.row() + 1));
}

QVariant AlarmModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return toQString(vexo::columnTitle(section));
    return section + 1;
}

Qt::ItemFlags AlarmModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The key column shows the time but can be neither selected nor edited.
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void AlarmModel::refresh(int oldRowCount)
{
    if (rowCount() != oldRowCount) {
        beginResetModel();
        endResetModel();
        return;
    }
    if (oldRowCount > 0)
        emit dataChanged(index(0, 0), index(oldRowCount - 1, columnCount() - 1));
}

AlarmGrid::AlarmGrid(QWidget* parent)
    : QTableView(parent)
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
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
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

void AlarmGrid::setLines(std::vector<std::string> lines)
{
    change([&] {
        m_list.setLines(std::move(lines));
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
        editor->setText(toQString(m_grid.cellText()));
}

void AlarmGrid::ctrlDeletePressed()
{
    change([&] { m_grid.deleteSelected(); });
    syncFromGrid();
}

void AlarmGrid::textEdited(const QString& text)
{
    change([&] { m_grid.editText(toBytes(text)); });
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

void AlarmGrid::keyPressEvent(QKeyEvent* event)
{
    runHandler([&] {
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
            ctrlDeletePressed();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            escapePressed();
            return;
        }
        if (event->key() == Qt::Key_Insert)
            return;
        QTableView::keyPressEvent(event);
    });
}

void AlarmGrid::mousePressEvent(QMouseEvent* event)
{
    runHandler([&] {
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

QModelIndex AlarmGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (m_syncing)
        return QTableView::moveCursor(action, modifiers);
    const QModelIndex target = QTableView::moveCursor(action, modifiers);
    if (target.isValid())
        selectCell(target.row() + 1, target.column());
    return currentIndex();
}

AlarmDelegate::AlarmDelegate(AlarmGrid* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

QWidget* AlarmDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    keepSingleLine(editor);
    connect(editor, &QLineEdit::textEdited, m_view,
        [view = m_view](const QString& text) { runHandler([&] { view->textEdited(text); }); });
    return editor;
}

void AlarmDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (line->text() != text)
        line->setText(text);
}

bool AlarmDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = true;
        runHandler([&] {
            switch (key->key()) {
            case Qt::Key_Escape:
                m_view->escapePressed();
                break;
            case Qt::Key_Up:
                m_view->moveRows(-1);
                break;
            case Qt::Key_Down:
                m_view->moveRows(1);
                break;
            case Qt::Key_PageUp:
                m_view->moveRows(-std::max(1, m_view->viewport()->height() / kRowHeight - 1));
                break;
            case Qt::Key_PageDown:
                m_view->moveRows(std::max(1, m_view->viewport()->height() / kRowHeight - 1));
                break;
            case Qt::Key_Delete:
                if (key->modifiers() == Qt::ControlModifier)
                    m_view->ctrlDeletePressed();
                else
                    handled = false;
                break;
            case Qt::Key_Insert:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                break;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                handled = false;
                break;
            default:
                handled = false;
            }
        });
        if (handled)
            return true;
        // Tab and the editing keys are the line editor's own.
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
