// The alarm grid driven by keyboard and mouse: the editor on the selected cell writes every change
// through, Escape reverts, Ctrl+Delete deletes, and no key adds rows.
#include "fakes.h"

#include "app/alarm_grid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using Lines = std::vector<std::string>;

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
        QCOMPARE(g.list().lines(), (Lines { "7:30:00=Meeting", "abc" }));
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

    void typingIntoTheBlankRowCreatesAnEntry()
    {
        AlarmGrid& g = makeGrid({});
        type(QStringLiteral("hi"));
        QCOMPARE(g.list().lines(), Lines { "=hi" });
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
        QCOMPARE(g.list().lines(), Lines { "7:30:00=Meet" });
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
        QCOMPARE(g.list().lines(), Lines { "1=a" });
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
        QCOMPARE(g.list().lines(), Lines { "1=teatea" });
        key(Qt::Key_Insert);
        QCOMPARE(g.list().lines(), Lines { "1=teatea" });
        QCOMPARE(editor()->text(), QStringLiteral("teatea"));
    }

    void leavingAnEmptyEntryRemovesIt()
    {
        AlarmGrid& g = makeGrid({ "1=a", "", "3=c" });
        key(Qt::Key_Down);
        QCOMPARE(g.grid().row(), 2);
        key(Qt::Key_Down);
        QCOMPARE(g.list().lines(), (Lines { "1=a", "3=c" }));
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

    void messageColumnFillsTheVisibleWidth()
    {
        Lines many;
        for (int i = 0; i < 40; ++i)
            many.push_back(std::to_string(i) + "=x");
        AlarmGrid& g = makeGrid({ "1=a" });
        QCOMPARE(g.columnWidth(0) + g.columnWidth(1), g.viewport()->width());
        QCOMPARE(g.columnWidth(2), 150);
        const int wide = g.columnWidth(1);
        g.setLines(many);
        QTRY_VERIFY(g.verticalScrollBar()->isVisible());
        QCOMPARE(g.columnWidth(0) + g.columnWidth(1), g.viewport()->width());
        QVERIFY(g.columnWidth(1) < wide);
        g.setColumnWidth(0, 90);
        QCOMPARE(g.columnWidth(0) + g.columnWidth(1), g.viewport()->width());
    }
};

QTEST_MAIN(GridTest)
#include "grid_test.moc"
