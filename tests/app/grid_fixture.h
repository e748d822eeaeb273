// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakes.h"

#include "app/alarm_grid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// An alarm grid shown, focused and sized as the window has it, with the editor on its first
// entry, and the keys and typing a user gives it. A test class has this beside QObject and calls
// resetGrid() from its cleanup slot.
class GridFixture {
protected:
    std::unique_ptr<AlarmGrid> grid;
    std::unique_ptr<RecordingBoxes> boxes;

    AlarmGrid& makeGrid(Lines lines)
    {
        grid.reset();
        boxes = std::make_unique<RecordingBoxes>();
        grid = std::make_unique<AlarmGrid>(*boxes);
        new QAbstractItemModelTester(
            grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest, grid.get());
        grid->resize(193, 187);
        grid->setLines(std::move(lines));
        grid->show();
        grid->setFocus();
        QApplication::setActiveWindow(grid.get());
        for (int i = 0; i < 50 && !editor(); ++i)
            QTest::qWait(10);
        return *grid;
    }

    static Lines numbered(int count)
    {
        Lines lines;
        for (int i = 0; i < count; ++i)
            lines.push_back(std::to_string(i % 24) + ":00:00=alarm " + std::to_string(i));
        return lines;
    }

    QLineEdit* editor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

    void type(const QString& text)
    {
        QVERIFY(editor());
        QTest::keyClicks(editor(), text);
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = editor() ? static_cast<QWidget*>(editor()) : grid.get();
        QTest::keyClick(target, k, modifiers);
    }

    void resetGrid()
    {
        grid.reset();
        boxes.reset();
    }
};
