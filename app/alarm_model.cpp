// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/alarm_model.h"

#include "app/text_bytes.h"

// Reads each cell straight from the list and holds no copy, so whoever changes the list must call
// refresh() afterwards with the row count from before the change.
AlarmModel::AlarmModel(vexo::AlarmList& list, QObject* parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
}

int AlarmModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent has no rows. A list of 5 rows, title included,
    // gives 4.
    return parent.isValid() ? 0 : m_list.rowCount() - kTitleRows;
}

int AlarmModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : vexo::AlarmList::kColumnCount;
}

QVariant AlarmModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == kBytesRole)
        return QVariant::fromValue(m_list.cell(index.column(), gridRow(index)));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return toQString(m_list.cell(index.column(), gridRow(index)));
}

QVariant AlarmModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return toQString(vexo::columnTitle(section));
    // Rows are labelled with their grid row: model row 0 reads 1.
    return section + kTitleRows;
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
    // The list has already changed here, so rowCount() gives the new number. A reset drops the
    // view's current index and editor, which AlarmGrid::syncFromGrid() restores.
    if (rowCount() != oldRowCount) {
        beginResetModel();
        endResetModel();
        return;
    }
    if (oldRowCount > 0)
        emit dataChanged(index(0, 0), index(oldRowCount - 1, columnCount() - 1));
}
