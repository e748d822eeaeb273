// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/alarm_list.h"

#include <QAbstractTableModel>

// The alarm list as a table model. The grid's row 0 is its title row, which the view's header
// shows, so model row r is grid row r + 1, and while the list is empty the model has one blank
// row.
class AlarmModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // A cell's bytes as a std::string_view into the list, valid until the list changes: a painter
    // decodes only what it shows of a long line instead of the whole line as the display role
    // gives it.
    static constexpr int kBytesRole = Qt::UserRole;

    explicit AlarmModel(vexo::AlarmList& list, QObject* parent = nullptr);

    // The grid row an index of this model stands for.
    static int gridRow(const QModelIndex& index) { return index.row() + kTitleRows; }
    // The index of a grid row's cell; invalid for the title row.
    QModelIndex indexAt(int gridRow, int column) const
    {
        return index(gridRow - kTitleRows, column);
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The list changed under the model: a reset when the number of rows differs, else a repaint.
    void refresh(int oldRowCount);

private:
    static constexpr int kTitleRows = 1;

    vexo::AlarmList& m_list;
};
