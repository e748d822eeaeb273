#include "app/alarm_delegate.h"

#include "app/alarm_grid.h"
#include "app/single_line.h"

#include <QKeyEvent>
#include <QLineEdit>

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
        [view = m_view](const QString& text) { view->textEdited(text); });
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
    if (event->type() == QEvent::KeyPress)
        return m_view->gridKey(*static_cast<QKeyEvent*>(event));
    return QStyledItemDelegate::eventFilter(object, event);
}
