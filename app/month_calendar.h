// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QWidget>

class QToolButton;

// One month at a time, drawn in one widget: a title bar with the month and year between two
// paging arrows, the locale's one-letter day names, ISO week numbers down the side and six weeks
// of days, today circled and the selected date highlighted. The user pages with the arrows or
// the wheel and selects a date with a click; a day of the next or previous month shown in the
// grid selects that date and shows its month.
class MonthCalendar final : public QWidget {
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget* parent = nullptr);

    QDate selectedDate() const { return m_selected; }
    // Selects the date and shows its month.
    void setSelectedDate(QDate date);
    int yearShown() const { return m_shown.year(); }
    int monthShown() const { return m_shown.month(); }
    void showNextMonth() { showMonth(m_shown.addMonths(1)); }
    void showPreviousMonth() { showMonth(m_shown.addMonths(-1)); }
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDay; }
    void setFirstDayOfWeek(Qt::DayOfWeek day);
    // The date drawn circled: the system's date, unless one was set (a test's own day).
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }
    void setToday(QDate date);

    // The grid: six rows of seven days, row 0 holding the first of the shown month.
    static constexpr int kRows = 6;
    static constexpr int kColumns = 7;
    QDate dateForCell(int row, int column) const;
    QRect cellRect(int row, int column) const;
    // The ISO week of a row: that of its Monday.
    int weekNumberOfRow(int row) const;
    // The title text of the shown month, as the title bar shows it.
    QString title() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Metrics {
        int title = 0; // height of the title bar
        int header = 0; // height of the day names' row
        int cellWidth = 0;
        int cellHeight = 0;
        int weekWidth = 0; // width of the week numbers' column
        int titleWidth = 0; // the widest month's title with room for both arrows
    };
    Metrics metrics() const;
    void showMonth(QDate anyDayOfIt);
    void placeButtons();
    void followDirectionAndPalette();
    // Where a column begins counted from the reading direction's start (column 0 holds the week
    // numbers), and where it stands on screen; the top of a row (-1: the day names').
    int columnLeft(int column) const;
    int columnX(int column) const;
    int rowTop(int row) const;
    QDate firstShown() const;

    QDate m_shown; // the first of the shown month
    QDate m_selected;
    QDate m_today;
    Qt::DayOfWeek m_firstDay = Qt::Monday;
    int m_titleHeight = 0;
    QToolButton* m_previous;
    QToolButton* m_next;
};
