#include "app/alarm_delegate.h"

#include "app/row_table_view.h"
#include "app/single_line.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

std::optional<GridKey> gridKeyOf(const QKeyEvent& event)
{
    // The keypad's keys carry a modifier of their own; its Delete is Delete.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Escape:
        return GridKey::Escape;
    case Qt::Key_Up:
        return GridKey::Up;
    case Qt::Key_Down:
        return GridKey::Down;
    case Qt::Key_PageUp:
        return GridKey::PageUp;
    case Qt::Key_PageDown:
        return GridKey::PageDown;
    case Qt::Key_Delete:
        if (modifiers == Qt::ControlModifier)
            return GridKey::CtrlDelete;
        return std::nullopt;
    case Qt::Key_Insert:
        // Insert alone adds no row; with Shift or Ctrl it pastes or copies.
        if (modifiers == Qt::NoModifier)
            return GridKey::Swallowed;
        return std::nullopt;
    case Qt::Key_Backtab:
        return GridKey::Backtab;
    // Enter ends nothing: every keystroke is already in the entry.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return GridKey::Swallowed;
    default:
        return std::nullopt;
    }
}

AlarmDelegate::AlarmDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void AlarmDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QPalette::ColorGroup group
        = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const bool selected = cell.state & QStyle::State_Selected;
    painter->save();
    if (selected)
        painter->fillRect(cell.rect, cell.palette.brush(group, QPalette::Highlight));
    painter->setClipRect(cell.rect);
    painter->setFont(cell.font);
    painter->setPen(
        cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    constexpr int inset = RowTableView::kTextInset;
    painter->drawText(cell.rect.adjusted(inset, inset, 0, 0),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, cell.text);
    painter->restore();
}

QWidget* AlarmDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    keepSingleLine(editor);
    connect(editor, &QLineEdit::textEdited, this, &AlarmDelegate::textEdited);
    return editor;
}

void AlarmDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (line->text() != text)
        setOwnText(line, text);
}

bool AlarmDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The grid's keys act on the grid; Tab and the editing keys are the line editor's own.
    if (event->type() == QEvent::KeyPress) {
        const std::optional<GridKey> key = gridKeyOf(*static_cast<QKeyEvent*>(event));
        if (key)
            emit gridKeyPressed(*key);
        return key.has_value();
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
