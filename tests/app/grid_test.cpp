// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm grid driven by keyboard and mouse: the editor on the selected cell writes every change
// through, Escape reverts, Ctrl+Delete deletes, and no key adds rows.
#include "fakes.h"

#include "tests/list_lines.h"

#include "app/alarm_delegate.h"
#include "app/alarm_grid.h"
#include "app/alarm_model.h"
#include "app/row_table_view.h"
#include "app/text_bytes.h"
#include "engine/alarm_lines.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using Lines = std::vector<std::string>;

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

class GridTest : public QObject {
    Q_OBJECT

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

private slots:
    void cleanup()
    {
        grid.reset();
        boxes.reset();
    }

    void typingWritesEachChangeAtOnce()
    {
        AlarmGrid& g = makeGrid({ "7:30:00=Meet", "abc" });
        QCOMPARE(g.grid().row(), 1);
        QCOMPARE(g.grid().column(), 1);
        editor()->end(false);
        type(QStringLiteral("ing"));
        QCOMPARE(linesOf(g.list()), (Lines { "7:30:00=Meeting", "abc" }));
        key(Qt::Key_Down);
        QCOMPARE(g.grid().row(), 2);
        editor()->end(false);
        type(QStringLiteral("d"));
        QCOMPARE(std::string(g.list().line(1)), std::string("=abcd"));
    }

    void editKeepsBytesThatAreNoUtf8()
    {
        AlarmGrid& g = makeGrid({ "7:30:00=Caf\xE9", "8:00:00=\xFF\xFE tea" });
        editor()->end(false);
        type(QStringLiteral("!"));
        QCOMPARE(g.list().line(0), std::string("7:30:00=Caf\xE9!"));
        key(Qt::Key_Down);
        editor()->home(false);
        QKeyEvent accented(
            QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u00E9"));
        QApplication::sendEvent(editor(), &accented);
        QCOMPARE(g.list().line(1), std::string("8:00:00=\xC3\xA9\xFF\xFE tea"));
        key(Qt::Key_Escape);
        QCOMPARE(g.list().line(1), std::string("8:00:00=\xFF\xFE tea"));
    }

    void editKeepsAMessageLongerThanQtsDefaultLimit()
    {
        const std::string message(40000, 'm');
        AlarmGrid& g = makeGrid({ "7:30:00=" + message + "xyz" });
        editor()->end(false);
        key(Qt::Key_Backspace);
        QCOMPARE(std::string(g.list().line(0)), "7:30:00=" + message + "xy");
    }

    void typingIntoTheBlankRowCreatesAnEntry()
    {
        AlarmGrid& g = makeGrid({});
        type(QStringLiteral("hi"));
        QCOMPARE(linesOf(g.list()), Lines { "=hi" });
        QCOMPARE(g.RowCount(), 2);
    }

    void escapeRevertsAndRemovesAnUntouchedEmptyEntry()
    {
        AlarmGrid& g = makeGrid({ "7:30:00=Meet", "" });
        type(QStringLiteral("xyz"));
        key(Qt::Key_Escape);
        QCOMPARE(std::string(g.list().line(0)), std::string("7:30:00=Meet"));
        QCOMPARE(editor()->text(), QStringLiteral("Meet"));
        key(Qt::Key_Down);
        QCOMPARE(g.grid().row(), 2);
        key(Qt::Key_Escape);
        QCOMPARE(linesOf(g.list()), Lines { "7:30:00=Meet" });
    }

    void noKeyAddsRows()
    {
        AlarmGrid& g = makeGrid({ "1=a", "2=b" });
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Insert);
        QCOMPARE(g.grid().row(), 2);
        QCOMPARE(g.list().size(), std::size_t(2));
    }

    void ctrlDeleteAloneDeletes()
    {
        AlarmGrid& g = makeGrid({ "1=a", "2=b" });
        key(Qt::Key_Down);
        key(Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(g.list().size(), std::size_t(2));
        // The keypad's Delete, as the keyboard sends it.
        key(Qt::Key_Delete, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(linesOf(g.list()), Lines { "1=a" });
        QCOMPARE(g.grid().row(), 1);
        key(Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(g.list().empty());
        QVERIFY(boxes->errors.empty());
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(boxes->errors, Lines { "List index out of bounds (0)" });
    }

    void insertWithShiftPastesAndWithCtrlCopies()
    {
        AlarmGrid& g = makeGrid({ "1=tea" });
        editor()->selectAll();
        key(Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("tea"));
        editor()->end(false);
        key(Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(linesOf(g.list()), Lines { "1=teatea" });
        key(Qt::Key_Insert);
        QCOMPARE(linesOf(g.list()), Lines { "1=teatea" });
        QCOMPARE(editor()->text(), QStringLiteral("teatea"));
    }

    void leavingAnEmptyEntryRemovesIt()
    {
        AlarmGrid& g = makeGrid({ "1=a", "", "3=c" });
        key(Qt::Key_Down);
        QCOMPARE(g.grid().row(), 2);
        key(Qt::Key_Down);
        QCOMPARE(linesOf(g.list()), (Lines { "1=a", "3=c" }));
        QCOMPARE(g.grid().row(), 2);
        QCOMPARE(editor()->text(), QStringLiteral("c"));
    }

    void theKeyColumnCannotBeSelected()
    {
        AlarmGrid& g = makeGrid({ "1=a", "2=b" });
        const QRect keyCell = g.visualRect(g.model()->index(1, 0));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, keyCell.center());
        QCOMPARE(g.grid().column(), 1);
        key(Qt::Key_Left);
        QCOMPARE(g.grid().column(), 1);
        const QRect messageCell = g.visualRect(g.model()->index(1, 1));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, messageCell.center());
        QCOMPARE(g.grid().row(), 2);
    }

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

    // A click on the second copy of a message, in the third column, edits that message there.
    void theThirdColumnEdits()
    {
        AlarmGrid& g = makeGrid(numbered(5));
        g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const QModelIndex cell = g.model()->index(2, 2);
        const QRect third = g.visualRect(cell);
        QVERIFY(g.viewport()->rect().contains(third.center()));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(g.grid().row(), 3);
        QCOMPARE(g.grid().column(), 2);
        QTRY_VERIFY(editor() && editor()->geometry() == g.visualRect(cell));
        QCOMPARE(editor()->text(), QStringLiteral("alarm 2"));
        editor()->end(false);
        type(QStringLiteral("!"));
        QCOMPARE(g.list().line(2), std::string("2:00:00=alarm 2!"));
        QCOMPARE(g.model()->index(2, 1).data().toString(), QStringLiteral("alarm 2!"));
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

    // More rows than the list keeps in one block and than a page shows: the keys reach the last
    // row, it is edited and the rows at a block boundary deleted, the bytes saved are exact, and
    // a screen reader is told every row.
    void aLongListIsWholeToItsLastRow()
    {
        const Lines lines = numbered(200);
        AlarmGrid& g = makeGrid(lines);
        for (int i = 0; i < 40 && g.grid().row() < 200; ++i)
            key(Qt::Key_PageDown);
        QCOMPARE(g.grid().row(), 200);
        QCOMPARE(g.verticalScrollBar()->value(), g.verticalScrollBar()->maximum());
        const QRect last = g.visualRect(g.model()->index(199, 1));
        QVERIFY(g.viewport()->rect().contains(last));
        QCOMPARE(g.indexAt(last.center()), g.model()->index(199, 1));
        QCOMPARE(editor()->text(), QStringLiteral("alarm 199"));
        editor()->end(false);
        type(QStringLiteral("!"));

        for (int i = 0; i < 200 - 66; ++i)
            key(Qt::Key_Up);
        QCOMPARE(g.grid().row(), 66);
        key(Qt::Key_Delete, Qt::ControlModifier);
        key(Qt::Key_Up);
        key(Qt::Key_Delete, Qt::ControlModifier);
        Lines want = lines;
        want[199] += "!";
        want.erase(want.begin() + 64, want.begin() + 66);
        QCOMPARE(linesOf(g.list()), want);
        QVERIFY(g.viewport()->rect().contains(g.visualRect(g.currentIndex())));
        std::string bytes;
        for (const std::string& line : want)
            bytes += line + "\r\n";
        QCOMPARE(vexo::joinLines(g.list()), bytes);

        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&g);
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->tableInterface()->rowCount(), 198);
        QAccessibleInterface* cell = table->tableInterface()->cellAt(197, 1);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("alarm 199!"));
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

    // A cell shows of a long line what the whole line would show, decoded from a piece little
    // wider than the cell; a line whose characters may be reordered is drawn whole.
    void aLongLineIsDecodedOnlyAsFarAsItShows_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("cut");
        const auto times
            = [](const char* unit, int count) { return QByteArray(unit).repeated(count); };
        QTest::newRow("latin") << times("Meeting ", 20000) << true;
        // Pieces end inside a three-byte character.
        QTest::newRow("euro signs") << times("\xE2\x82\xAC", 30000) << true;
        QTest::newRow("wide characters") << times("\xE4\xBC\x9A\xE8\xAD\xB0", 20000) << true;
        QTest::newRow("combining accents") << times("e\xCC\x81", 40000) << true;
        QTest::newRow("bytes that are no utf-8") << times("\xFF\xFEx", 40000) << true;
        QTest::newRow("hebrew beyond the cell")
            << times("Tea ", 30000) + "\xD7\xA9\xD7\x9C" << true;
        QTest::newRow("hebrew") << times("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", 20000) << false;
        QTest::newRow("digits, then hebrew")
            << times("12 ", 30) + times("\xD7\xA9\xD7\x9C ", 20000) << false;
        // Nothing shows until the far end: the piece never fills the cell.
        QTest::newRow("zero-width spaces") << times("\xE2\x80\x8B", 20000) + "end" << false;
    }

    void aLongLineIsDecodedOnlyAsFarAsItShows()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, cut);
        const std::string_view bytes(line.constData(), static_cast<std::size_t>(line.size()));
        const QString whole = toQString(bytes);
        QFont font = QApplication::font();
        font.setPixelSize(11);
        const QRect cell(0, 0, 150, 18);
        auto draw = [&](const QString& text) {
            QImage image(cell.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.drawText(
                cell.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
            return image;
        };
        QImage probe(1, 1, QImage::Format_RGB32);
        const QString shown = visibleText(bytes, QFontMetrics(font, &probe), cell.width());
        QCOMPARE(shown.size() < 1500, cut);
        // The piece's last few characters may be a character cut in two.
        QVERIFY(whole.startsWith(QStringView(shown).chopped(std::min<qsizetype>(shown.size(), 8))));
        QVERIFY(draw(shown) == draw(whole));
    }

    // Painting a cell asks the model for its bytes, never for the whole line as text; a grid with
    // a 100 MB message paints as one with only its first kilobyte.
    void paintingAsksForBytesNotTheWholeText()
    {
        struct Model final : QAbstractTableModel {
            std::string message;
            mutable int textAsked = 0;
            int rowCount(const QModelIndex& = {}) const override { return 1; }
            int columnCount(const QModelIndex& = {}) const override { return 1; }
            QVariant data(const QModelIndex&, int role) const override
            {
                if (role == AlarmModel::kBytesRole)
                    return QVariant::fromValue(std::string_view(message));
                textAsked += role == Qt::DisplayRole || role == Qt::EditRole;
                return {};
            }
        } model;
        model.message = std::string(100 << 20, 'x');
        AlarmDelegate delegate;
        QImage image(150, 18, QImage::Format_RGB32);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.font = QApplication::font();
        delegate.paint(&painter, option, model.index(0, 0));
        QCOMPARE(model.textAsked, 0);

        std::string huge = "8:00:00=" + std::string(100 << 20, 'y');
        const std::string small = huge.substr(0, 1024);
        AlarmGrid& g = makeGrid({ "7:30:00=Meeting", huge });
        const std::string_view cellBytes
            = qvariant_cast<std::string_view>(g.model()->index(1, 1).data(AlarmModel::kBytesRole));
        QCOMPARE(static_cast<const void*>(cellBytes.data()),
            static_cast<const void*>(g.list().cell(1, 2).data()));
        const QImage shot = g.grab().toImage();
        huge.clear();
        QCOMPARE(makeGrid({ "7:30:00=Meeting", small }).grab().toImage(), shot);
    }
};

QTEST_MAIN(GridTest)
#include "grid_test.moc"
