// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The month calendar: its grid of weeks, paging and selecting, and how it draws today, the
// selection and its title bar.
#include "app/month_calendar.h"

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QPalette>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

class MonthCalendarTest : public QObject {
    Q_OBJECT
private slots:
    // The month's grid: row 0 holds the first of the month, from the locale's first day of the
    // week; each row's week number is the ISO week of its Monday (53 of 2026 in the first row of
    // January 2027, beside days of two years).
    void monthCalendarGrid_data()
    {
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<QDate>("firstCell");
        QTest::addColumn<int>("firstWeek");
        QTest::addColumn<QDate>("lastCell");
        QTest::addColumn<int>("lastWeek");
        QTest::newRow("Monday first") << int(Qt::Monday) << QDate(2026, 12, 3)
                                      << QDate(2026, 11, 30) << 49 << QDate(2027, 1, 10) << 1;
        QTest::newRow("Sunday first, across the year")
            << int(Qt::Sunday) << QDate(2027, 1, 15) << QDate(2026, 12, 27) << 53
            << QDate(2027, 2, 6) << 5;
        QTest::newRow("month begins the week")
            << int(Qt::Monday) << QDate(2027, 2, 10) << QDate(2027, 2, 1) << 5 << QDate(2027, 3, 14)
            << 10;
        QTest::newRow("Saturday first") << int(Qt::Saturday) << QDate(2026, 12, 31)
                                        << QDate(2026, 11, 28) << 49 << QDate(2027, 1, 8) << 1;
    }
    void monthCalendarGrid()
    {
        QFETCH(int, firstDay);
        QFETCH(QDate, selected);
        QFETCH(QDate, firstCell);
        QFETCH(int, firstWeek);
        QFETCH(QDate, lastCell);
        QFETCH(int, lastWeek);
        MonthCalendar calendar;
        calendar.setFirstDayOfWeek(Qt::DayOfWeek(firstDay));
        calendar.setSelectedDate(selected);
        QCOMPARE(calendar.dateForCell(0, 0), firstCell);
        QCOMPARE(calendar.weekNumberOfRow(0), firstWeek);
        QCOMPARE(
            calendar.dateForCell(MonthCalendar::kRows - 1, MonthCalendar::kColumns - 1), lastCell);
        QCOMPARE(calendar.weekNumberOfRow(MonthCalendar::kRows - 1), lastWeek);
    }

    // Paging keeps the selection; a click on a day selects it, and a day of the next month
    // shows that month. Back is at the start of the reading direction and points against it.
    void monthCalendarPagesAndSelects()
    {
        MonthCalendar calendar;
        calendar.setFirstDayOfWeek(Qt::Monday);
        calendar.setSelectedDate(QDate(2026, 12, 3));
        calendar.resize(191, 154);
        auto buttons = calendar.findChildren<QToolButton*>();
        QCOMPARE(buttons.size(), 2);
        const auto named = [&](const char* name) {
            for (QToolButton* button : buttons)
                if (button->accessibleName() == QLatin1String(name))
                    return button;
            return static_cast<QToolButton*>(nullptr);
        };
        QToolButton* previous = named("Previous month");
        QToolButton* next = named("Next month");
        QVERIFY(previous && next);
        QCOMPARE(previous->arrowType(), Qt::LeftArrow);
        QVERIFY(previous->geometry().right() < next->geometry().left());

        QTest::mouseClick(previous, Qt::LeftButton);
        QCOMPARE(calendar.monthShown(), 11);
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(calendar.monthShown(), 1);
        QCOMPARE(calendar.yearShown(), 2027);
        QCOMPARE(calendar.selectedDate(), QDate(2026, 12, 3));
        QCOMPARE(calendar.title(), QLocale().standaloneMonthName(1) + QStringLiteral(" 2027"));

        // January 2027, Monday first: the last cell is 7 February.
        QTest::mouseClick(&calendar, Qt::LeftButton, {},
            calendar.cellRect(MonthCalendar::kRows - 1, MonthCalendar::kColumns - 1).center());
        QCOMPARE(calendar.selectedDate(), QDate(2027, 2, 7));
        QCOMPARE(calendar.monthShown(), 2);
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.cellRect(2, 2).center());
        QCOMPARE(calendar.selectedDate(), QDate(2027, 2, 17));

        calendar.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(previous->arrowType(), Qt::RightArrow);
        QCOMPARE(next->arrowType(), Qt::LeftArrow);
        QVERIFY(previous->geometry().left() > next->geometry().right());
        // The first column of days is now the rightmost.
        QVERIFY(calendar.cellRect(0, 0).left() > calendar.cellRect(0, 1).right());
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.cellRect(2, 2).center());
        QCOMPARE(calendar.selectedDate(), QDate(2027, 2, 17));
    }

    // Today is circled in dark red, the selected date stands in the highlight, and the arrows and
    // the month's name are in the highlighted text's colour on the title bar. The days are chosen
    // for their digits (a lone 1 has the least ink) and their places: the first and the last row,
    // the first and the last column, a week 53.
    void monthCalendarDrawsTodayAndTheSelection_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("row");
        QTest::newRow("the 1st, first row") << QDate(2027, 1, 1) << 0;
        QTest::newRow("the 4th, first column") << QDate(2027, 1, 4) << 1;
        QTest::newRow("the 11th") << QDate(2027, 1, 11) << 2;
        QTest::newRow("the 18th") << QDate(2027, 2, 18) << 2;
        QTest::newRow("the 28th") << QDate(2027, 2, 28) << 3;
        QTest::newRow("the 31st, last column") << QDate(2027, 1, 31) << 4;
        QTest::newRow("the 31st, last row") << QDate(2026, 8, 31) << 5;
        QTest::newRow("week 53") << QDate(2026, 12, 31) << 4;
    }
    void monthCalendarDrawsTodayAndTheSelection()
    {
        QFETCH(QDate, today);
        QFETCH(int, row);
        MonthCalendar calendar;
        calendar.setFirstDayOfWeek(Qt::Monday);
        calendar.setToday(today);
        calendar.setSelectedDate(today);
        calendar.resize(191, 154);
        const QImage shot = calendar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPalette colours = calendar.palette();
        const QColor bar = colours.color(QPalette::Highlight);
        const QColor text = colours.color(QPalette::HighlightedText);
        const QColor circle(128, 0, 0);
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                + std::abs(a.blue() - b.blue());
        };
        // Ink of a colour: pixels nearer to it than to every other colour drawn there, so that
        // smoothed edges count for the colour they lean to, whatever the font and its hinting.
        const auto inkIn = [&](const QRect& area, const QColor& colour) {
            int count = 0;
            for (int x = area.left(); x <= area.right(); ++x)
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    const QColor pixel(shot.pixel(x, y));
                    const int near = distance(pixel, colour);
                    count += near < distance(pixel, bar) && near <= distance(pixel, text)
                        && near <= distance(pixel, circle);
                }
            return count;
        };
        int column = -1;
        for (int c = 0; c < MonthCalendar::kColumns; ++c)
            if (calendar.dateForCell(row, c) == today)
                column = c;
        QVERIFY2(column >= 0, "the day is not in its row");
        const QRect cell = calendar.cellRect(row, column);
        // A corner of the cell lies outside the circle.
        QCOMPARE(QColor(shot.pixel(cell.left() + 1, cell.top() + 1)), bar);
        QVERIFY(inkIn(cell, circle) > 8);
        QVERIFY(inkIn(cell, text) > 4);
        // Nothing else is highlighted: the neighbouring day is drawn plain.
        const QRect other = calendar.cellRect(row, column == 0 ? 1 : column - 1);
        QCOMPARE(
            QColor(shot.pixel(other.left() + 1, other.top() + 1)), colours.color(QPalette::Base));
        // Styles draw arrows softened: nearer the text's colour than the bar's is ink.
        for (auto* button : calendar.findChildren<QToolButton*>())
            QVERIFY(inkIn(button->geometry(), text) > 4);
        const QRect title(40, 0, 191 - 80, calendar.cellRect(0, 0).top() / 3);
        QVERIFY(inkIn(title, text) > 20);
    }
};

QTEST_MAIN(MonthCalendarTest)
#include "month_calendar_test.moc"
