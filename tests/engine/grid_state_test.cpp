// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/grid_state.h"

#include "tests/engine/error_of.h"
#include "tests/list_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexo {
namespace {

    using Lines = std::vector<std::string>;

    // A grid over a list loaded with lines, its selection reset as after the load.
    struct Grid {
        // With no lines given, the list stays empty and the grid shows its single blank row.
        explicit Grid(Lines lines = {})
        {
            list.setLines(std::move(lines));
            // The state was built while the list was still empty, and setLines() goes past it, so
            // the selection has to be taken anew from the loaded lines.
            state.reset();
        }
        Lines lines() const { return linesOf(list); }

        // Must stay declared before state: members are initialised in order of declaration, and
        // state is constructed from this list. Tests may also change the list directly; state
        // works on this same object.
        AlarmList list;
        GridState state { list };
    };

    // ---- selection -----------------------------------------------------------------------------

    TEST(GridSelection, StartsOnRowOneColumnOne)
    {
        Grid grid({ "7:30:00=Meeting", "8:00:00=Lunch" });
        EXPECT_EQ(grid.state.row(), 1);
        EXPECT_EQ(grid.state.column(), 1);
        EXPECT_EQ(grid.state.cellText(), "Meeting");
        // An empty list still has a row 1 to select: the blank row, whose cell text is empty.
        Grid empty;
        EXPECT_EQ(empty.state.row(), 1);
        EXPECT_EQ(empty.state.cellText(), "");
    }

    TEST(GridSelection, ResetAfterTheListWasReplaced)
    {
        Grid grid({ "a=1", "b=2", "c=3" });
        // Moves away from row 1, column 1 first, so that reset() has something to put back; row 3
        // would not exist in the one-line list that follows.
        grid.state.select(3, 2);
        grid.list.setLines({ "x=9" });
        grid.state.reset();
        EXPECT_EQ(grid.state.row(), 1);
        EXPECT_EQ(grid.state.column(), 1);
        EXPECT_EQ(grid.state.cellText(), "9");
    }

    TEST(GridSelection, KeyColumnCannotBeSelected)
    {
        Grid grid({ "a=1", "b=2" });
        // Row 2 exists, but the forbidden column refuses the whole call: the row does not move
        // either. Columns below 1 are refused, not clamped, unlike rows and columns that are too
        // large.
        EXPECT_FALSE(grid.state.select(2, 0));
        EXPECT_EQ(grid.state.row(), 1);
        EXPECT_EQ(grid.state.column(), 1);
        EXPECT_FALSE(grid.state.select(2, -1));
        EXPECT_EQ(grid.state.row(), 1);
    }

    TEST(GridSelection, MovesBetweenRowsAndColumns)
    {
        Grid grid({ "a=1", "b=2", "c=3" });
        // select() returns whether the selection moved, not whether the target was valid:
        // repeating (2, 2) below gives false.
        EXPECT_TRUE(grid.state.select(2, 2));
        EXPECT_EQ(grid.state.row(), 2);
        EXPECT_EQ(grid.state.column(), 2);
        EXPECT_EQ(grid.state.cellText(), "2"); // the third column shows the message too
        EXPECT_FALSE(grid.state.select(2, 2));
        EXPECT_TRUE(grid.state.select(2, 1));
        EXPECT_EQ(grid.state.column(), 1);
    }

    TEST(GridSelection, RowsAreClampedToTheGrid)
    {
        Grid grid({ "a=1", "b=2", "c=3" });
        // The result compares the clamped target with the current cell. From row 1, 99 becomes 3
        // and counts as a move; from row 3, 4 becomes 3 again and gives false. In the same way 0
        // becomes 1 and moves, after which -5 becomes 1 and does not.
        EXPECT_TRUE(grid.state.select(99, 1)); // Down on the last row stays there
        EXPECT_EQ(grid.state.row(), 3);
        EXPECT_FALSE(grid.state.select(4, 1));
        EXPECT_TRUE(grid.state.select(0, 1)); // the title row is not selectable
        EXPECT_EQ(grid.state.row(), 1);
        EXPECT_FALSE(grid.state.select(-5, 1));
        EXPECT_TRUE(grid.state.select(2, 9)); // beyond the last column
        EXPECT_EQ(grid.state.column(), AlarmList::kColumnCount - 1);
        EXPECT_EQ(grid.lines(), (Lines { "a=1", "b=2", "c=3" })); // no key adds rows
    }

    TEST(GridSelection, BlankRowStaysTheOnlyRow)
    {
        Grid grid;
        // Row 2 is clamped to the blank row, which is selected already, so nothing moves and no
        // line is created.
        EXPECT_FALSE(grid.state.select(2, 1));
        EXPECT_EQ(grid.state.row(), 1);
        EXPECT_TRUE(grid.lines().empty());
    }

    // One move between rows. Rows count from 1 below the title row, so row r shows the line at
    // index r - 1.
    struct LeaveCase {
        const char* name;
        Lines lines;
        int from;
        // Counted before the removal. When the entry removed lies above the target, the selection
        // ends one row lower in number: leaving row 2 for row 3 ends on row 2.
        int to;
        Lines after;
        int row; // selected row afterwards
        const char* text; // selected cell afterwards
    };

    class LeavingAnEmptyEntry : public testing::TestWithParam<LeaveCase> { };

    TEST_P(LeavingAnEmptyEntry, RemovesItFirst)
    {
        const LeaveCase& c = GetParam();
        Grid grid(c.lines);
        grid.state.select(c.from, 1);
        // Getting to the starting row is itself a move and could remove an empty first line. The
        // cases that have one start on row 1, where this first select() moves nothing.
        ASSERT_EQ(grid.state.row(), c.from);
        grid.state.select(c.to, 1);
        EXPECT_EQ(grid.lines(), c.after);
        EXPECT_EQ(grid.state.row(), c.row);
        EXPECT_EQ(grid.state.cellText(), c.text);
    }

    // An entry is empty only when both its key and its message are: "" and "=" go, while "a=" has
    // a key and "abc" has a message. The target is clamped before the removal shifts it: in
    // "DownBeyondTheEnd", 99 becomes row 3, and with row 1 gone that is row 2, "c=3". In
    // "OnlyEntryStays", 5 becomes row 1, the same row, so nothing is left and nothing removed.
    INSTANTIATE_TEST_SUITE_P(Rows, LeavingAnEmptyEntry,
        testing::Values(
            LeaveCase { "UpFromEmptyLine", { "a=1", "", "c=3" }, 2, 1, { "a=1", "c=3" }, 1, "1" },
            LeaveCase { "DownFromEmptyLine", { "a=1", "", "c=3", "d=4" }, 2, 3,
                { "a=1", "c=3", "d=4" }, 2, "3" },
            LeaveCase { "FarDownFromEmptyLine", { "a=1", "", "c=3", "d=4" }, 2, 4,
                { "a=1", "c=3", "d=4" }, 3, "4" },
            LeaveCase { "DownFromEquals", { "=", "b=2" }, 1, 2, { "b=2" }, 1, "2" },
            LeaveCase { "DownBeyondTheEnd", { "", "b=2", "c=3" }, 1, 99, { "b=2", "c=3" }, 2, "3" },
            LeaveCase { "UpFromLastRow", { "a=1", "b=2", "" }, 3, 1, { "a=1", "b=2" }, 1, "1" },
            LeaveCase { "KeyOnlyIsNoEmptyEntry", { "a=", "b=2" }, 1, 2, { "a=", "b=2" }, 2, "2" },
            LeaveCase {
                "TextOnlyIsNoEmptyEntry", { "abc", "b=2" }, 1, 2, { "abc", "b=2" }, 2, "2" },
            LeaveCase {
                "ToTheSameRowKeepsIt", { "a=1", "", "c=3" }, 2, 2, { "a=1", "", "c=3" }, 2, "" },
            LeaveCase { "OnlyEntryStays", { "" }, 1, 5, { "" }, 1, "" }),
        [](const testing::TestParamInfo<LeaveCase>& row) { return std::string(row.param.name); });

    // Only a change of row removes an empty entry. Otherwise moving across its cells would delete
    // the line about to be filled in.
    TEST(GridSelection, ChangingColumnKeepsAnEmptyEntry)
    {
        Grid grid({ "a=1", "" });
        grid.state.select(2, 1);
        EXPECT_TRUE(grid.state.select(2, 2));
        EXPECT_EQ(grid.lines(), (Lines { "a=1", "" }));
    }

    // ---- editing -------------------------------------------------------------------------------

    TEST(GridEditing, EveryChangeIsWrittenAtOnce)
    {
        Grid grid({ "7:30:00=Meeting" });
        grid.state.editText("Meeting!");
        EXPECT_EQ(grid.lines(), Lines { "7:30:00=Meeting!" });
        grid.state.editText("");
        EXPECT_EQ(grid.lines(), Lines { "7:30:00=" });
        // A line splits at its first equals sign, so a message may contain more of them and still
        // read back whole, with the key unchanged.
        grid.state.editText("a=b");
        EXPECT_EQ(grid.lines(), Lines { "7:30:00=a=b" });
        EXPECT_EQ(grid.list.cell(1, 1), "a=b");
    }

    TEST(GridEditing, ThirdColumnEditsTheSameMessage)
    {
        Grid grid({ "7:30:00=Meeting" });
        // Both message columns edit one text, so a change made in column 2 reads back from column
        // 1.
        grid.state.select(1, 2);
        grid.state.editText("Lunch");
        EXPECT_EQ(grid.lines(), Lines { "7:30:00=Lunch" });
        EXPECT_EQ(grid.list.cell(1, 1), "Lunch");
    }

    TEST(GridEditing, LineWithoutEqualsGetsOne)
    {
        Grid grid({ "abc" });
        // Text equal to the cell's writes nothing. A write would compose key, equals sign and
        // message anew and turn "abc" into "=abc".
        grid.state.editText("abc"); // no change
        EXPECT_EQ(grid.lines(), Lines { "abc" });
        // A line without an equals sign is all message and has an empty key, hence "=abcd" once it
        // is written.
        grid.state.editText("abcd");
        EXPECT_EQ(grid.lines(), Lines { "=abcd" });
    }

    TEST(GridEditing, TypingOnTheBlankRowCreatesAnEntry)
    {
        Grid grid;
        // Empty text equals what the blank row shows, so it creates no entry. The first real
        // character does, with an empty key, and the next edit changes that same line instead of
        // adding another.
        grid.state.editText("");
        EXPECT_TRUE(grid.lines().empty());
        grid.state.editText("M");
        EXPECT_EQ(grid.lines(), Lines { "=M" });
        grid.state.editText("Me");
        EXPECT_EQ(grid.lines(), Lines { "=Me" });
        EXPECT_EQ(grid.state.row(), 1);
        EXPECT_EQ(grid.list.cell(0, 1), "");
    }

    TEST(GridEditing, EscapeRestoresTheTextOfTheSelection)
    {
        Grid grid({ "7:30:00=Meeting", "8:00:00=Lunch" });
        // The undo text, "Lunch", is taken here. The edits that follow do not replace it, not even
        // the one that empties the cell, so a single escape() goes back over all three.
        grid.state.select(2, 1);
        grid.state.editText("L");
        grid.state.editText("");
        grid.state.editText("Dinner");
        grid.state.escape();
        EXPECT_EQ(grid.lines(), (Lines { "7:30:00=Meeting", "8:00:00=Lunch" }));
        EXPECT_EQ(grid.state.cellText(), "Lunch");
        grid.state.escape(); // nothing to undo, and no empty entry
        EXPECT_EQ(grid.lines(), (Lines { "7:30:00=Meeting", "8:00:00=Lunch" }));
    }

    // With no edit there is nothing to write back; writing the same text anyway would leave
    // "=abc".
    TEST(GridEditing, EscapeWithoutAnEditLeavesTheLineAlone)
    {
        Grid grid({ "abc" });
        grid.state.escape();
        EXPECT_EQ(grid.lines(), Lines { "abc" });
    }

    // Undo keeps the message, not the raw line, so the equals sign that the edit brought in stays.
    TEST(GridEditing, EscapeWritesTheOriginalBackAsKeyEqualsText)
    {
        Grid grid({ "abc" });
        grid.state.editText("abcd");
        grid.state.escape();
        EXPECT_EQ(grid.lines(), Lines { "=abc" });
    }

    TEST(GridEditing, EscapeOriginalIsTakenWhenTheCellIsSelected)
    {
        Grid grid({ "a=1", "b=2" });
        grid.state.editText("11");
        // Leaving the row accepts "11". Coming back takes that as the new undo text, so escape()
        // gives "a=11" and not the "a=1" of the start.
        grid.state.select(2, 1);
        grid.state.select(1, 1);
        grid.state.editText("111");
        grid.state.escape();
        EXPECT_EQ(grid.lines(), (Lines { "a=11", "b=2" }));
    }

    // With nothing to undo, escape() on an empty entry removes it. The selection keeps its row
    // number and so shows the line that moved up.
    TEST(GridEditing, EscapeOnAnUneditedEmptyEntryRemovesIt)
    {
        Grid grid({ "a=1", "", "c=3" });
        grid.state.select(2, 1);
        grid.state.escape();
        EXPECT_EQ(grid.lines(), (Lines { "a=1", "c=3" }));
        EXPECT_EQ(grid.state.row(), 2);
        EXPECT_EQ(grid.state.cellText(), "3");
    }

    // Row 2 no longer exists after the removal, so the selection has to fall back to row 1.
    TEST(GridEditing, EscapeRemovingTheLastRowKeepsTheSelectionInside)
    {
        Grid grid({ "a=1", "=" });
        grid.state.select(2, 1);
        grid.state.escape();
        EXPECT_EQ(grid.lines(), Lines { "a=1" });
        EXPECT_EQ(grid.state.row(), 1);
        EXPECT_EQ(grid.state.cellText(), "1");
    }

    TEST(GridEditing, EscapeAfterTypingOnTheBlankRow)
    {
        Grid grid;
        // The undo text is that of the blank row, "". The first escape() restores this text but
        // keeps the line that typing created, as "="; it takes a second one to remove the line.
        grid.state.editText("x");
        grid.state.escape(); // undoes the typing: the entry is empty now
        EXPECT_EQ(grid.lines(), Lines { "=" });
        grid.state.escape(); // nothing left to undo: the empty entry goes
        EXPECT_TRUE(grid.lines().empty());
        EXPECT_EQ(grid.state.row(), 1);
        grid.state.escape(); // on the blank row: nothing
        EXPECT_TRUE(grid.lines().empty());
    }

    // The same two steps for a line that was in the list from the start: it comes back as "=" and
    // not as "", because the edit rewrote it.
    TEST(GridEditing, EscapeOnAnEditedEmptyEntryFirstRestores)
    {
        Grid grid({ "" });
        grid.state.editText("x");
        EXPECT_EQ(grid.lines(), Lines { "=x" });
        grid.state.escape();
        EXPECT_EQ(grid.lines(), Lines { "=" });
        grid.state.escape();
        EXPECT_TRUE(grid.lines().empty());
    }

    // ---- Ctrl+Delete ---------------------------------------------------------------------------

    TEST(GridDelete, RemovesTheSelectedEntry)
    {
        Grid grid({ "a=1", "b=2", "c=3" });
        grid.state.select(2, 1);
        grid.state.deleteSelected();
        EXPECT_EQ(grid.lines(), (Lines { "a=1", "c=3" }));
        EXPECT_EQ(grid.state.row(), 2); // the row below moved up into it
        EXPECT_EQ(grid.state.cellText(), "3");
        // The title row counts too: two entries make three rows.
        EXPECT_EQ(grid.list.rowCount(), 3);
    }

    // Row 3 is gone after the deletion, so the selection goes to row 2 and keeps its column.
    TEST(GridDelete, LastRowMovesTheSelectionUpFirst)
    {
        Grid grid({ "a=1", "b=2", "c=3" });
        grid.state.select(3, 2);
        grid.state.deleteSelected();
        EXPECT_EQ(grid.lines(), (Lines { "a=1", "b=2" }));
        EXPECT_EQ(grid.state.row(), 2);
        EXPECT_EQ(grid.state.column(), 2);
        EXPECT_EQ(grid.state.cellText(), "2");
    }

    // Moving the selection off an empty entry removes that entry by itself. If the deletion then
    // removed a line as well, "b=2" would be lost.
    TEST(GridDelete, LastRowThatIsAnEmptyEntryIsDeletedOnce)
    {
        Grid grid({ "a=1", "b=2", "" });
        grid.state.select(3, 1);
        grid.state.deleteSelected();
        EXPECT_EQ(grid.lines(), (Lines { "a=1", "b=2" }));
        EXPECT_EQ(grid.state.row(), 2);
    }

    TEST(GridDelete, OnlyEntryLeavesTheBlankRow)
    {
        Grid grid({ "a=1" });
        grid.state.deleteSelected();
        EXPECT_TRUE(grid.lines().empty());
        // The title row and the blank row that stands in for an empty list.
        EXPECT_EQ(grid.list.rowCount(), 2);
        EXPECT_EQ(grid.state.row(), 1);
        EXPECT_EQ(grid.state.cellText(), "");
    }

    TEST(GridDelete, BlankRowIsOutOfBounds)
    {
        Grid grid;
        // Row 1 stands for index 0, which an empty list does not have. The error leaves list and
        // selection as they were.
        EXPECT_EQ(test::errorOf<ListIndexError>([&] { grid.state.deleteSelected(); }),
            "List index out of bounds (0)");
        EXPECT_TRUE(grid.lines().empty());
        EXPECT_EQ(grid.state.row(), 1);
    }

    TEST(GridDelete, EveryEntryOneByOne)
    {
        Grid grid({ "a=1", "b=2", "c=3" });
        grid.state.select(3, 1);
        // Each pass deletes the last row, so the selection goes 3, 2, 1 and ends on the blank row,
        // where the next deletion throws.
        for (int i = 0; i < 3; ++i)
            grid.state.deleteSelected();
        EXPECT_TRUE(grid.lines().empty());
        EXPECT_THROW(grid.state.deleteSelected(), ListIndexError);
    }

    // The undo text "1" belonged to the deleted entry. Kept on, it would be written into the line
    // that moved up and give "b=1".
    TEST(GridDelete, ThenEscapeUndoesNothingOld)
    {
        Grid grid({ "a=1", "b=2" });
        grid.state.editText("x");
        grid.state.deleteSelected();
        grid.state.escape();
        EXPECT_EQ(grid.lines(), Lines { "b=2" });
    }

    // ---- Add alarm -----------------------------------------------------------------------------

    TEST(GridAdd, AppendsAtTheEnd)
    {
        Grid grid({ "a=1", "b=2" });
        grid.state.select(2, 1);
        grid.state.addAlarm("7:30:00", "Meeting");
        EXPECT_EQ(grid.lines(), (Lines { "a=1", "b=2", "7:30:00=Meeting" }));
        EXPECT_EQ(grid.state.row(), 2); // the selection stays where it is
        EXPECT_EQ(grid.state.column(), 1);
    }

    TEST(GridAdd, OnTheBlankRowAppends)
    {
        Grid grid;
        // The blank row becomes the new entry while it is selected, so the undo text has to be
        // taken again: with the old "", escape() would wipe out the message just added.
        grid.state.addAlarm("7:30:00", "Meeting");
        EXPECT_EQ(grid.lines(), Lines { "7:30:00=Meeting" });
        EXPECT_EQ(grid.state.row(), 1);
        EXPECT_EQ(grid.state.cellText(), "Meeting");
        grid.state.escape(); // the add is not undone
        EXPECT_EQ(grid.lines(), Lines { "7:30:00=Meeting" });
    }

    // Adding while an empty entry is selected replaces that line in place, key and message,
    // instead of appending.
    TEST(GridAdd, FillsTheSelectedEmptyEntry)
    {
        Grid grid({ "", "b=2" }); // the first line of the file was empty
        grid.state.addAlarm("7:30:00", "Meeting");
        EXPECT_EQ(grid.lines(), (Lines { "7:30:00=Meeting", "b=2" }));
        EXPECT_EQ(grid.state.row(), 1);
        EXPECT_EQ(grid.state.cellText(), "Meeting");
        grid.state.select(2, 1); // no longer empty: it stays
        EXPECT_EQ(grid.lines(), (Lines { "7:30:00=Meeting", "b=2" }));
    }

    TEST(GridAdd, FillsAnEqualsLineToo)
    {
        Grid grid({ "a=1", "=" });
        grid.state.select(2, 1);
        grid.state.addAlarm("7:30:00", "Meeting");
        EXPECT_EQ(grid.lines(), (Lines { "a=1", "7:30:00=Meeting" }));
    }

    // The selected cell is empty here, but the key makes it an entry; filling it would overwrite
    // the time 7:00:00.
    TEST(GridAdd, AnEntryWithAKeyIsNotFilled)
    {
        Grid grid({ "7:00:00=" });
        grid.state.addAlarm("7:30:00", "Meeting");
        EXPECT_EQ(grid.lines(), (Lines { "7:00:00=", "7:30:00=Meeting" }));
    }

    // Nothing looks for duplicates: the second call finds a filled row selected and appends.
    TEST(GridAdd, TwiceGivesTwoIdenticalEntries)
    {
        Grid grid;
        grid.state.addAlarm("7:30:00", "Meeting");
        grid.state.addAlarm("7:30:00", "Meeting");
        EXPECT_EQ(grid.lines(), (Lines { "7:30:00=Meeting", "7:30:00=Meeting" }));
    }

    // An append elsewhere leaves the selected cell's undo text alone, so escape() still turns "12"
    // back into "1".
    TEST(GridAdd, KeepsTheUndoOfAnotherRow)
    {
        Grid grid({ "a=1" });
        grid.state.editText("12");
        grid.state.addAlarm("7:30:00", "Meeting");
        grid.state.escape();
        EXPECT_EQ(grid.lines(), (Lines { "a=1", "7:30:00=Meeting" }));
    }

    struct MessageCase {
        const char* message;
        bool acceptable;
    };

    class AcceptableMessage : public testing::TestWithParam<MessageCase> { };

    TEST_P(AcceptableMessage, Decides)
    {
        // The quotes make messages of blanks or a tab visible when a case fails.
        EXPECT_EQ(isAcceptableMessage(GetParam().message), GetParam().acceptable)
            << '"' << GetParam().message << '"';
    }

    // The refused texts are matched exactly: one space is refused but two are not, and "Text" is
    // refused but not in another case or with a space beside it. An equals sign is no obstacle,
    // since a line splits at its first one.
    INSTANTIATE_TEST_SUITE_P(Messages, AcceptableMessage,
        testing::Values(MessageCase { "", false }, MessageCase { " ", false },
            MessageCase { "Text", false }, MessageCase { "text", true },
            MessageCase { "TEXT", true }, MessageCase { "Text ", true },
            MessageCase { " Text", true }, MessageCase { "  ", true }, MessageCase { "\t", true },
            MessageCase { "Meeting", true }, MessageCase { "=", true }));

} // namespace
} // namespace vexo
