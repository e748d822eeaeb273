#pragma once

#include "engine/alarm_list.h"

#include <QAbstractTableModel>

// The alarm list as a table model: model row r is grid row r + 1 (the title row is the view's
// header), so while the list is empty the model has one blank row.
class AlarmModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AlarmModel(vexo::AlarmList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The list changed under the model: a reset when the number of rows differs, else a repaint.
    void refresh(int oldRowCount);

private:
    vexo::AlarmList& m_list;
};
