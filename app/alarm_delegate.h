#pragma once

#include <QStyledItemDelegate>

class AlarmGrid;

// Opens a line editor that reports every change, and hands the grid's own keys to the view.
class AlarmDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit AlarmDelegate(AlarmGrid* view);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    AlarmGrid* m_view;
};
