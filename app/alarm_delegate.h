// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

#include <optional>
#include <string_view>

class QFontMetrics;
class QKeyEvent;

// The keys that act on the alarm grid, whether the grid or its cell editor has the focus.
enum class GridKey { Escape, Up, Down, PageUp, PageDown, CtrlDelete, Backtab, Swallowed };

// The grid's meaning of a key press; none for a key the widget with the focus handles itself.
std::optional<GridKey> gridKeyOf(const QKeyEvent& event);

// What a cell drawn width pixels wide shows of a line's bytes, drawn left to right from its
// left edge in metrics' font: the same pixels as the whole line, and for a long line only a
// piece a little wider than the cell.
QString visibleText(std::string_view bytes, const QFontMetrics& metrics, int width);

// Draws a cell's text from RowTableView::kTextInset pixels in, cut off at the cell's edge; opens
// a line editor that reports every change, and reports the grid's own keys pressed in it.
class AlarmDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit AlarmDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { }

signals:
    // The user changed the editor's text.
    void textEdited(const QString& text);
    // One of the grid's keys was pressed in the editor; the editor does not see it.
    void gridKeyPressed(GridKey key);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};
