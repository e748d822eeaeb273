// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The rows a RowTableView lays out itself, under the alarm grid: their places, hits, scroll range
// and pages against a plain QTableView's, the columns' widths, the text's place in each cell, and
// what a change repaints.
#include "grid_fixture.h"

#include "tests/list_lines.h"

#include "app/alarm_delegate.h"
#include "app/alarm_model.h"
#include "app/row_table_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

// The parts of a widget that were painted.
struct PaintSpy final : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

class RowTableViewTest : public QObject, GridFixture {
    Q_OBJECT

private slots:
    void cleanup() { resetGrid(); }

    // The grid lays its rows out itself; a plain table view over the same list, set up alike
    // (19-px rows, the same border, title row and cell painting), is the yardstick for every
    // pixel, scroll range and hit, at the top, in the middle and at the end, where the last row
    // sits whole at the bottom.
    void rowsAreWhereATableViewPutsThem()
    {
        RecordingBoxes quiet;
        AlarmGrid g(quiet);
        g.resize(193, 187);
        g.setLines(numbered(150));
        AlarmModel model(g.list());
        QTableView table;
        table.setFrameStyle(g.frameStyle());
        table.setHorizontalHeader(new TitleRowHeader(&table));
        table.setItemDelegate(new AlarmDelegate(&table));
        table.setModel(&model);
        table.resize(g.size());
        table.setWordWrap(false);
        table.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        table.verticalHeader()->hide();
        table.verticalHeader()->setMinimumSectionSize(19);
        table.verticalHeader()->setDefaultSectionSize(19);
        table.horizontalHeader()->setMinimumSectionSize(1);
        table.horizontalHeader()->setFixedHeight(19);
        table.horizontalHeader()->setHighlightSections(false);
        table.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table.setSelectionMode(QAbstractItemView::SingleSelection);
        g.show();
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        for (int column = 0; column < 3; ++column)
            table.setColumnWidth(column, g.columnWidth(column));
        table.setCurrentIndex(model.index(g.currentIndex().row(), g.currentIndex().column()));

        auto compare = [&](const char* where) {
            QCoreApplication::processEvents();
            const QScrollBar* ours = g.verticalScrollBar();
            const QScrollBar* theirs = table.verticalScrollBar();
            QCOMPARE(ours->maximum(), theirs->maximum());
            QCOMPARE(ours->pageStep(), theirs->pageStep());
            QCOMPARE(ours->value(), theirs->value());
            for (int y = 0; y < g.viewport()->height(); y += 5) {
                for (const int x : { 10, 100, 180 }) {
                    const QModelIndex hit = g.indexAt(QPoint(x, y));
                    const QModelIndex want = table.indexAt(QPoint(x, y));
                    QCOMPARE(hit.row(), want.row());
                    QCOMPARE(hit.column(), want.column());
                    if (hit.isValid())
                        QCOMPARE(g.visualRect(hit), table.visualRect(want));
                }
            }
            QVERIFY2(g.grab().toImage() == table.grab().toImage(), where);
        };
        compare("top");
        // The row cut off by the bottom edge comes in whole.
        g.scrollTo(g.model()->index(8, 1));
        table.scrollTo(model.index(8, 1));
        compare("down to the row under the edge");
        for (const int value : { 1, 70, 140, 141, 142 }) {
            g.verticalScrollBar()->setValue(value);
            table.verticalScrollBar()->setValue(value);
            compare("scrolled");
        }
        // At the end of the range the bottom row stays whole whatever the height.
        g.resize(193, 200);
        table.resize(193, 200);
        compare("taller, at the end");
        g.scrollTo(g.model()->index(3, 1));
        table.scrollTo(model.index(3, 1));
        compare("back to row 3");
        g.scrollTo(g.model()->index(120, 2));
        table.scrollTo(model.index(120, 2));
        compare("down to row 120, third column");
    }

    // Page Down moves the selection by the rows shown whole less one, Page Up back; the row
    // selected stays in sight.
    void pageKeysMoveByAPage()
    {
        AlarmGrid& g = makeGrid(numbered(40));
        const int page = g.viewport()->height() / 19 - 1;
        QCOMPARE(page, 6);
        const std::vector<std::pair<Qt::Key, int>> steps { { Qt::Key_PageDown, 1 + page },
            { Qt::Key_PageDown, 1 + 2 * page }, { Qt::Key_PageUp, 1 + page },
            { Qt::Key_PageUp, 1 } };
        for (const auto& [k, row] : steps) {
            key(k);
            QCOMPARE(g.grid().row(), row);
            QVERIFY(g.viewport()->rect().contains(g.visualRect(g.currentIndex())));
            QCOMPARE(editor()->text(), QStringLiteral("alarm %1").arg(row - 1));
        }
    }

    // The first alarm takes the place of the blank row, so the number of rows stays as it was:
    // its key and message are drawn all the same, with no other event to bring them.
    void theFirstAlarmIsDrawnAtOnce()
    {
        AlarmGrid& g = makeGrid({});
        QCoreApplication::processEvents();
        PaintSpy spy;
        g.viewport()->installEventFilter(&spy);
        g.addAlarm("7:30:00", "Wake");
        QCOMPARE(linesOf(g.list()), Lines { "7:30:00=Wake" });
        // The key and the message; the third column lies beyond the visible width.
        for (int column = 0; column < 2; ++column) {
            const QRect cell = g.visualRect(g.model()->index(0, column));
            QTRY_VERIFY2(spy.painted.contains(cell), qPrintable(QString::number(column)));
        }
        QCOMPARE(editor()->text(), QStringLiteral("Wake"));
    }

    // The third column shows the message too: typing repaints it there, beside the editor.
    void anEditRepaintsEveryCellOfTheEntry()
    {
        AlarmGrid& g = makeGrid(numbered(30));
        g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const QRect third = g.visualRect(g.model()->index(0, 2));
        QVERIFY(g.viewport()->rect().intersects(third));
        PaintSpy spy;
        g.viewport()->installEventFilter(&spy);
        editor()->end(false);
        type(QStringLiteral("!"));
        QTRY_VERIFY(spy.painted.contains(third));
        QCOMPARE(g.model()->index(0, 2).data().toString(), QStringLiteral("alarm 0!"));
    }

    // The list's figures: a 2-px sunken border around a client area 189 px wide, a title row
    // and rows 18 px high each with a 1-px grid line below, the key column 66 px and the message
    // column the rest of the visible width less the two grid lines, 121 px while no vertical
    // scroll bar shows; the third column 150 px.
    void messageColumnFillsTheVisibleWidth()
    {
        AlarmGrid& g = makeGrid({ "1=a", "2=b" });
        QCOMPARE(g.frameWidth(), 2);
        QCOMPARE(g.frameShadow(), QFrame::Sunken);
        QCOMPARE(g.viewport()->width(), 189);
        QCOMPARE(g.horizontalHeader()->height(), 19);
        QCOMPARE(g.visualRect(g.model()->index(0, 1)), QRect(67, 0, 121, 18));
        QCOMPARE(g.visualRect(g.model()->index(1, 0)), QRect(0, 19, 66, 18));
        QCOMPARE(g.cellWidth(0), 66);
        QCOMPARE(g.cellWidth(1), 121);
        QCOMPARE(g.cellWidth(2), 150);

        Lines many;
        for (int i = 0; i < 40; ++i)
            many.push_back(std::to_string(i) + "=x");
        g.setLines(many);
        QTRY_VERIFY(g.verticalScrollBar()->isVisible());
        const int bar = g.verticalScrollBar()->width();
        QCOMPARE(g.viewport()->width(), 189 - bar);
        QCOMPARE(g.cellWidth(0), 66);
        QCOMPARE(g.cellWidth(1), 121 - bar);
        QCOMPARE(g.visualRect(g.model()->index(2, 1)), QRect(67, 38, 121 - bar, 18));
        // A key column dragged wider leaves the message column the rest.
        g.setCellWidth(0, 90);
        QCOMPARE(g.cellWidth(1), 189 - bar - 90 - 2);
    }

    // With the list at its size, seven entries fit under the title row and the eighth brings
    // the vertical scroll bar.
    void theEighthEntryBringsTheScrollBar_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("bar");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("seven") << 7 << false;
        QTest::newRow("eight") << 8 << true;
    }

    void theEighthEntryBringsTheScrollBar()
    {
        QFETCH(int, entries);
        QFETCH(bool, bar);
        AlarmGrid& g = makeGrid(numbered(entries));
        QCoreApplication::processEvents();
        QCOMPARE(g.verticalScrollBar()->isVisible(), bar);
        QCOMPARE(g.cellWidth(0) + g.cellWidth(1) + 2, g.viewport()->width());
    }

    // A caption and a cell's text start 2 px in from the cell's left and top edges: each cell
    // looks exactly like its text drawn there on the cell's own background.
    void textStartsTwoPixelsIntoItsCell()
    {
        AlarmGrid& g = makeGrid({ "7:30:00=Meeting", "8:00:00=Tea" });
        g.setFocus();
        const QImage shot = g.grab().toImage();
        auto expect = [&](QRect cell, QColor background, QColor ink, const QString& text) {
            QImage want(cell.size(), shot.format());
            want.fill(background);
            QPainter painter(&want);
            painter.setFont(g.font());
            painter.setPen(ink);
            painter.drawText(QRect(QPoint(2, 2), cell.size()),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
            painter.end();
            return shot.copy(cell) == want;
        };
        const QPalette palette = g.palette();
        const QPoint origin = g.viewport()->geometry().topLeft();
        // The title row lies above the rows, inside the border.
        QVERIFY(expect(QRect(2, 2, 66, 18), palette.color(QPalette::Button),
            palette.color(QPalette::ButtonText), QStringLiteral("Time")));
        QVERIFY(expect(QRect(2 + 67, 2, 121, 18), palette.color(QPalette::Button),
            palette.color(QPalette::ButtonText), QStringLiteral("Message")));
        // The key of the second entry, and its message (the first entry's has the editor on it).
        QVERIFY(expect(QRect(origin + QPoint(0, 19), QSize(66, 18)), palette.color(QPalette::Base),
            palette.color(QPalette::Text), QStringLiteral("8:00:00")));
        QVERIFY(expect(QRect(origin + QPoint(67, 19), QSize(121, 18)),
            palette.color(QPalette::Base), palette.color(QPalette::Text), QStringLiteral("Tea")));
    }
};

QTEST_MAIN(RowTableViewTest)
#include "row_table_view_test.moc"
