// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/alarm_delegate.h"

#include "app/alarm_model.h"
#include "app/row_table_view.h"
#include "app/single_line.h"
#include "app/text_bytes.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <limits>

namespace {

// A line is decoded in pieces that grow fourfold until one fills the cell, so that a line of
// any length costs about what its visible part costs.
constexpr std::size_t kFirstPiece = 256;
// The last characters of a piece may be drawn otherwise than in the whole line (a character cut
// in two, a glyph shaped with its neighbour): the piece counts only when the rest of it already
// reaches past the cell, so that they fall outside it.
constexpr qsizetype kUnsureTail = 8;

// A character the bidirectional algorithm may move away from its place in the line, or that
// moves others: with one of them, what lies beyond any piece may come into sight.
bool mayReorder(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirRLI:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool mayReorder(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (mayReorder(c))
            return true;
    }
    return false;
}

} // namespace

QString visibleText(std::string_view bytes, const QFontMetrics& metrics, int width)
{
    for (std::size_t piece = kFirstPiece; piece < bytes.size(); piece *= 4) {
        QString text = toQString(bytes.substr(0, piece));
        // The grid draws left to right, so that a line with no such character shows its
        // characters in their order from the left edge; any other line is drawn whole.
        if (mayReorder(text))
            break;
        if (text.size() > kUnsureTail
            && metrics.horizontalAdvance(text, static_cast<int>(text.size() - kUnsureTail)) > width)
            return text;
    }
    return toQString(bytes);
}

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
    // A model that gives a cell's bytes has only what shows of them decoded; the display role
    // would be the whole line at every paint.
    const QVariant bytes = index.data(AlarmModel::kBytesRole);
    if (bytes.isValid()) {
        cell.text = visibleText(qvariant_cast<std::string_view>(bytes),
            QFontMetrics(cell.font, painter->device()), cell.rect.width());
    } else {
        initStyleOption(&cell, index);
    }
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
    // A message of any length the list holds is edited whole: Qt's default of 32,767 characters
    // would cut a longer one at the first keystroke.
    editor->setMaxLength(std::numeric_limits<int>::max());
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
