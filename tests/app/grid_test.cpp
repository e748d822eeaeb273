// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm grid driven by keyboard and mouse: the editor on the selected cell writes every change
// through, Escape reverts, Ctrl+Delete deletes, and no key adds rows; a long list to its last row;
// what a cell decodes and asks of the model to paint a long line.
#include "grid_fixture.h"

#include "tests/list_lines.h"

#include "app/alarm_delegate.h"
#include "app/alarm_model.h"
#include "app/text_bytes.h"
#include "engine/alarm_lines.h"

#include <QAccessible>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

// Each slot builds its state, acts as a user would and compares what comes out, so no test depends
// on another's list. Most start with makeGrid, which waits for the editor to take focus, send keys
// or clicks through the fixture, then read the list, the current cell and the editor's text. Rows
// of grid() count from 1 for the first entry, while list().line() and model indexes count from 0.
// The last two tests also call visibleText and the delegate's paint directly, on images of their
// own.
class GridTest : public QObject, GridFixture {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function, even one that a failed check left early. The
    // grid goes before the boxes, since it was built with a reference to them.
    void cleanup() { resetGrid(); }

    void typingWritesEachChangeAtOnce()
    {
        AlarmGrid& g = makeGrid({ "7:30:00=Meet", "abc" });
        QCOMPARE(g.grid().row(), 1);
        QCOMPARE(g.grid().column(), 1);
        // The caret goes to the end with nothing selected, so that the letters append and do not
        // replace "Meet".
        editor()->end(false);
        type(QStringLiteral("ing"));
        QCOMPARE(linesOf(g.list()), (Lines { "7:30:00=Meeting", "abc" }));
        key(Qt::Key_Down);
        QCOMPARE(g.grid().row(), 2);
        editor()->end(false);
        type(QStringLiteral("d"));
        // A line without "=" is all message. The first change to it writes an empty key and the
        // sign, so "abc" becomes "=abcd"; until then it stayed "abc", as the comparison above
        // shows.
        QCOMPARE(std::string(g.list().line(1)), std::string("=abcd"));
    }

    void editKeepsBytesThatAreNoUtf8()
    {
        AlarmGrid& g = makeGrid({ "7:30:00=Caf\xE9", "8:00:00=\xFF\xFE tea" });
        editor()->end(false);
        type(QStringLiteral("!"));
        // The lone byte E9 is not valid UTF-8, yet it must survive the way into the editor's text
        // and back when something else in the line changes.
        QCOMPARE(g.list().line(0), std::string("7:30:00=Caf\xE9!"));
        key(Qt::Key_Down);
        editor()->home(false);
        QKeyEvent accented(
            QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u00E9"));
        QApplication::sendEvent(editor(), &accented);
        // The typed character is stored as UTF-8, the two bytes C3 A9, unlike the single E9 of the
        // first entry, and the invalid FF FE after it stay as they were.
        QCOMPARE(g.list().line(1), std::string("8:00:00=\xC3\xA9\xFF\xFE tea"));
        key(Qt::Key_Escape);
        QCOMPARE(g.list().line(1), std::string("8:00:00=\xFF\xFE tea"));
    }

    void editKeepsAMessageLongerThanQtsDefaultLimit()
    {
        // QLineEdit holds 32767 characters unless told otherwise. With 40003 here, a shortened
        // text would be written through at the first key and lose the rest; Backspace may take
        // only the "z".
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
        // Entries count from row 1, so a count of 2 is row 0 and the new entry: the blank row has
        // become the entry and no other follows it.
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
        // Nothing was typed into this empty entry, so Escape has no text to restore and removes
        // the entry itself.
        key(Qt::Key_Escape);
        QCOMPARE(linesOf(g.list()), Lines { "7:30:00=Meet" });
    }

    void noKeyAddsRows()
    {
        AlarmGrid& g = makeGrid({ "1=a", "2=b" });
        key(Qt::Key_Down);
        // The first Down reached the last entry, row 2, so this one has nowhere to go and must not
        // open a new row.
        key(Qt::Key_Down);
        key(Qt::Key_Insert);
        QCOMPARE(g.grid().row(), 2);
        QCOMPARE(g.list().size(), std::size_t(2));
    }

    void ctrlDeleteAloneDeletes()
    {
        AlarmGrid& g = makeGrid({ "1=a", "2=b" });
        key(Qt::Key_Down);
        // Control must be the only real modifier: with Shift held as well, the entry stays.
        key(Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(g.list().size(), std::size_t(2));
        // The keypad's Delete, as the keyboard sends it.
        key(Qt::Key_Delete, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(linesOf(g.list()), Lines { "1=a" });
        // The deleted entry was the last, so the selection falls back to the row before it.
        QCOMPARE(g.grid().row(), 1);
        key(Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(g.list().empty());
        QVERIFY(boxes->errors.empty());
        // The list is empty now, so this delete fails and is told in an error box; the 0 is the
        // list's index for row 1.
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(boxes->errors, Lines { "List index out of bounds (0)" });
    }

    void insertWithShiftPastesAndWithCtrlCopies()
    {
        AlarmGrid& g = makeGrid({ "1=tea" });
        editor()->selectAll();
        key(Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("tea"));
        // This drops the selection. Pasting "tea" over a selected "tea" would leave the line
        // unchanged, and the test could not tell a paste from a key that did nothing.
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
        // Leaving row 2 removes its empty entry, so "3=c" moves up from row 3 to row 2. The
        // selection has to follow the entry and not the number, and the editor has to show "c".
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
        // Left is no way into the key column either.
        key(Qt::Key_Left);
        QCOMPARE(g.grid().column(), 1);
        const QRect messageCell = g.visualRect(g.model()->index(1, 1));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, messageCell.center());
        QCOMPARE(g.grid().row(), 2);
    }

    // A click on the second copy of a message, in the third column, edits that message there.
    void theThirdColumnEdits()
    {
        AlarmGrid& g = makeGrid(numbered(5));
        g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
        // Lets pending events run after the scroll, before the cell's place is read for the click.
        QCoreApplication::processEvents();
        const QModelIndex cell = g.model()->index(2, 2);
        const QRect third = g.visualRect(cell);
        QVERIFY(g.viewport()->rect().contains(third.center()));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(g.grid().row(), 3);
        QCOMPARE(g.grid().column(), 2);
        // The editor may reach the clicked cell only after more events, so this waits until it
        // covers the cell exactly.
        QTRY_VERIFY(editor() && editor()->geometry() == g.visualRect(cell));
        QCOMPARE(editor()->text(), QStringLiteral("alarm 2"));
        editor()->end(false);
        type(QStringLiteral("!"));
        QCOMPARE(g.list().line(2), std::string("2:00:00=alarm 2!"));
        // Both message columns show the same entry, so the second column must have the change too.
        QCOMPARE(g.model()->index(2, 1).data().toString(), QStringLiteral("alarm 2!"));
    }

    // More rows than the list keeps in one block and than a page shows: the keys reach the last
    // row, it is edited and the rows at a block boundary deleted, the bytes saved are exact, and
    // a screen reader is told every row.
    void aLongListIsWholeToItsLastRow()
    {
        const Lines lines = numbered(200);
        AlarmGrid& g = makeGrid(lines);
        // The limit of 40 pages ends the loop with a failed comparison, not a hang, if paging
        // stops short of the last row.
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
        // Row 66 is index 65. The next entry then takes its place, Up goes to row 65, and the
        // second delete takes index 64.
        key(Qt::Key_Delete, Qt::ControlModifier);
        key(Qt::Key_Up);
        key(Qt::Key_Delete, Qt::ControlModifier);
        Lines want = lines;
        // The change comes before the erase, which moves index 199 down to 197.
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

    // A cell shows of a long line what the whole line would show, decoded from a piece little
    // wider than the cell; a line whose characters may be reordered is drawn whole.
    void aLongLineIsDecodedOnlyAsFarAsItShows_data()
    {
        QTest::addColumn<QByteArray>("line");
        // False means that visibleText must not stop early but give a long text.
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
        // Digits have no strong direction of their own, so the Hebrew after these 90 characters
        // decides where they stand, though it begins well into the line.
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
        // The metrics are taken for an image like the one drawn on, so that widths are measured at
        // the resolution used for painting.
        QImage probe(1, 1, QImage::Format_RGB32);
        const QString shown = visibleText(bytes, QFontMetrics(font, &probe), cell.width());
        // The shortest whole line here has 20003 characters, so 1500 clearly parts a piece from a
        // whole line.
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
                // Counts requests for the line as text; the counter is mutable because data() is
                // const.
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
        // Equal addresses show that the model hands out a view of the list's own bytes, not a
        // copy. The cell is the same one: index() takes row 1 from 0, cell() takes the column
        // first and then row 2 from 1.
        QCOMPARE(static_cast<const void*>(cellBytes.data()),
            static_cast<const void*>(g.list().cell(1, 2).data()));
        // The picture must be taken now: the next makeGrid destroys this grid, and g no longer
        // refers to anything.
        const QImage shot = g.grab().toImage();
        huge.clear();
        QCOMPARE(makeGrid({ "7:30:00=Meeting", small }).grab().toImage(), shot);
    }
};

// Creates the QApplication that the widgets, fonts and clipboard need, then runs the slots.
QTEST_MAIN(GridTest)
#include "grid_test.moc"
